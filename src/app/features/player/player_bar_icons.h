#pragma once

#include <QIcon>

namespace vorn {

// The icons of the player's own control-bar buttons, drawn in white.
enum class PlayerBarIcon {
  skipPrevious,
  skipNext,
  audioTrack,
  subtitles,
  keyboard,
  camera,
  tune,
  folder,
  fastForward,
  close,
};

QIcon playerBarIcon(PlayerBarIcon icon, int size);

}  // namespace vorn
