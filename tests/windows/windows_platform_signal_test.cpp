#include <gtest/gtest.h>

#include <QMetaMethod>
#include <utility>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/media/media_player.h"
#include "platform/media/video_view.h"
#include "platform/tray/system_tray.h"
#include "platform/windows/window_controller.h"
#include "platform/windows/window_registry.h"

namespace vorn::platform {
namespace {

// Qt finds the signal of a connection by comparing its address with the ones
// its class lists inside vorn_platform.dll. Another module (app.dll, the host,
// this program) must take the same address, or every connection it makes to
// a platform signal is silently not made.
TEST(WindowsPlatformSignalsTest, AnotherModuleFindsThePlatformsSignals) {
  const std::vector<std::pair<const char*, QMetaMethod>> signalsSeen = {
      {"Engine::firstFrame", QMetaMethod::fromSignal(&Engine::firstFrame)},
      {"WindowRegistry::windowCreated", QMetaMethod::fromSignal(&WindowRegistry::windowCreated)},
      {"WindowController::closeRequested",
       QMetaMethod::fromSignal(&WindowController::closeRequested)},
      {"MediaPlayer::positionChanged", QMetaMethod::fromSignal(&MediaPlayer::positionChanged)},
      {"VideoView::fullscreenChanged", QMetaMethod::fromSignal(&VideoView::fullscreenChanged)},
      {"SystemTray::menuItemClicked", QMetaMethod::fromSignal(&SystemTray::menuItemClicked)},
  };
  for (const auto& [name, method] : signalsSeen) {
    EXPECT_TRUE(method.isValid()) << name;
    EXPECT_EQ(method.methodType(), QMetaMethod::Signal) << name;
  }
}

}  // namespace
}  // namespace vorn::platform
