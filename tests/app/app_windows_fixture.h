#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QString>
#include <QTest>

#include "app/app_context.h"
#include "app/startup.h"
#include "platform/engine/engine.h"
#include "platform/windows/window_registry.h"
#include "support/fake_service.h"
#include "support/platform_fakes/fake_system_tray.h"
#include "support/platform_fakes/fake_web_view.h"

namespace vorn::testing {

// Windows of the registry that run the application's start-up, so each one
// gets its own application instance, with fake platform layers (tray icon,
// web view, process exit) and its configuration from a fake service on
// 127.0.0.1; every window is closed after the test.
class AppWindowsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(service_.listen());
    qputenv("VORN_CONFIG_URL", service_.configUrl().toUtf8());
    registry().setEngineStarter([this](platform::Engine* engine) {
      StartupOptions options;
      options.platform.createTray = trays_.factory();
      options.platform.createWebView = webViews_.factory();
      options.platform.openInBrowser = [](const QUrl&) { return false; };
      options.platform.exitProcess = [](int) {};
      startApplication(engine, std::move(options));
    });
  }
  void TearDown() override {
    registry().closeAll();
    registry().setEngineStarter(nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    qunsetenv("VORN_CONFIG_URL");
  }

  static platform::WindowRegistry& registry() { return platform::WindowRegistry::instance(); }
  static AppContext* contextOf(int windowId) {
    return registry().engine(windowId)->findChild<AppContext*>(QString(),
                                                               Qt::FindDirectChildrenOnly);
  }
  // The window's root once its start-up has installed it.
  static QWidget* rootOf(int windowId) {
    QTest::qWaitFor([windowId] { return registry().engine(windowId)->rootWidget() != nullptr; },
                    10000);
    return registry().engine(windowId)->rootWidget();
  }

 private:
  FakeService service_;
  FakeTrays trays_;
  FakeWebViews webViews_;
};

}  // namespace vorn::testing
