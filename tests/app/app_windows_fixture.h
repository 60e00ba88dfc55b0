#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QString>

#include "app/app_context.h"
#include "platform/engine/engine.h"
#include "platform/windows/window_registry.h"

extern "C" void vorn_app_main(vorn::platform::Engine* engine, int argc, const char* const* argv);

namespace vorn::testing {

// Windows of the registry that run the real entry routine, so each one gets
// its own application instance; every window is closed after the test.
class AppWindowsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    registry().setEngineStarter(
        [](platform::Engine* engine) { vorn_app_main(engine, 0, nullptr); });
  }
  void TearDown() override {
    registry().closeAll();
    registry().setEngineStarter(nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  static platform::WindowRegistry& registry() { return platform::WindowRegistry::instance(); }
  static AppContext* contextOf(int windowId) {
    return registry().engine(windowId)->findChild<AppContext*>(QString(),
                                                               Qt::FindDirectChildrenOnly);
  }
};

}  // namespace vorn::testing
