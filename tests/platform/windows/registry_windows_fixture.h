#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "platform/windows/window_registry.h"

namespace vorn::platform::testing {

// Windows of the registry without an application behind them; every window
// is closed, and its deferred deletions run, after the test.
class RegistryWindowsFixture : public ::testing::Test {
 protected:
  void SetUp() override { registry().setEngineStarter(nullptr); }
  void TearDown() override {
    registry().closeAll();
    drainEvents();
  }

  static WindowRegistry& registry() { return WindowRegistry::instance(); }
  static void drainEvents() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
  }
};

}  // namespace vorn::platform::testing
