#pragma once

#include <functional>

#include "app/features/player_window/player_window_app.h"
#include "app/features/shell/shell_windows_fixture.h"
#include "app/services/windows/player_window_service.h"
#include "platform/core/json.h"
#include "platform/engine/engine.h"
#include "platform/windows/window_registry.h"

namespace vorn {
class AppContext;
class DetailScreen;
class VideoPlayerWidget;
}  // namespace vorn

namespace vorn::testing {

// The root of the player window that the main window opened, once it is installed.
inline PlayerWindowApp* openedPlayerWindowRoot() {
  PlayerWindowApp* root = nullptr;
  waitUntil([&] {
    platform::WindowRegistry& registry = platform::WindowRegistry::instance();
    for (const platform::WindowInfo& info : registry.windows()) {
      platform::Engine* engine = registry.engine(info.id);
      if (engine && PlayerWindowService::isPlayerWindow(info.launchText)) {
        root = qobject_cast<PlayerWindowApp*>(engine->rootWidget());
      }
    }
    return root != nullptr;
  });
  return root;
}

// Turns auto-play on in the main window and opens the player window on the
// video there; its root once the window shows, else null with a failure.
PlayerWindowApp* openPlayerWindowOn(AppContext& mainContext, const Json& video);

// The detail page the player window shows; null when it shows another.
DetailScreen* detailPageOf(PlayerWindowApp* root);

// The player of the window's detail page once `ready` holds for it, else null
// with a failure.
VideoPlayerWidget* playerOnceReady(PlayerWindowApp* root,
                                   const std::function<bool(VideoPlayerWidget&)>& ready);

}  // namespace vorn::testing
