#pragma once

#include <QPushButton>

#include "app/widgets/video_player/player_bar_icons.h"

namespace vorn {

// The pill over the picture that skips the opening or the ending.
class SkipButton : public QPushButton {
  Q_OBJECT

 public:
  SkipButton(PlayerBarIcon icon, const QString& label, const QString& objectName,
             QWidget* parent = nullptr);
};

}  // namespace vorn
