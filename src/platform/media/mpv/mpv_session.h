#pragma once

#include <mpv/client.h>

#include <set>

namespace vorn::platform::mpv {

class MpvImageRenderer;
class MpvRenderer;

// The engine handle that a player shares with the renderers drawing its
// picture. GUI thread only.
struct MpvSession {
  mpv_handle* handle = nullptr;  // null once the player is released
  std::set<MpvRenderer*> renderers;
  std::set<MpvImageRenderer*> imageRenderers;
};

}  // namespace vorn::platform::mpv
