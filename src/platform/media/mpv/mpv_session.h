#pragma once

#include <mpv/client.h>

#include <set>

namespace vorn::platform::mpv {

class MpvRenderer;

// The engine handle that a player shares with the renderers drawing its
// picture. GUI thread only.
struct MpvSession {
  mpv_handle* handle = nullptr;  // null once the player is released
  std::set<MpvRenderer*> renderers;
  // A render context went away while the player lived: the engine dropped
  // the video track with it, and the next render context must pick it again.
  bool videoDropped = false;
};

}  // namespace vorn::platform::mpv
