#pragma once

#include "app/features/player_window/player_window_app.h"
#include "app/features/shell/shell_windows_fixture.h"
#include "app/services/windows/player_window_service.h"
#include "platform/engine/engine.h"
#include "platform/windows/window_registry.h"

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

}  // namespace vorn::testing
