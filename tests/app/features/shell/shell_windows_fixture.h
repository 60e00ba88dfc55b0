#pragma once

// Windows of the registry that run the application's start-up with fake
// platform layers (tray icon, web view, browser, displays, process exit), a
// fake service on 127.0.0.1 for the configuration, and a fresh support
// folder. Player windows run either the real start-up or LightPlayerWindow.

#include <gtest/gtest.h>

#include <QStringList>
#include <QTemporaryDir>
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "app/app_context.h"
#include "platform/core/json.h"
#include "app/features/shell/shell_dependencies.h"
#include "app/features/shell/zelk_desktop_app.h"
#include "platform/engine/method_call.h"
#include "platform/windows/display_info.h"
#include "platform/windows/window_registry.h"
#include "support/fake_service.h"
#include "support/platform_fakes/fake_system_tray.h"
#include "support/platform_fakes/fake_web_view.h"
#include "support/wait_limit.h"

namespace vorn::testing {

class LightPlayerWindow;

// Runs the event loop until the condition holds or the time is up.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = kWaitLimitMs);

// Every line of the diagnostic log files in the support folder, oldest first.
QStringList diagnosticLogLines(const QString& supportFolder);
// The lines whose message starts with the prefix (after the time and level).
QStringList linesWithMessage(const QStringList& lines, const QString& prefix);
// The fields of a line (the JSON after the message); null when it has none.
Json logLineFieldsOf(const QString& line);

class ShellWindowsFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  static platform::WindowRegistry& registry() { return platform::WindowRegistry::instance(); }
  AppContext* contextOf(int windowId) const;

  // A main window, with its start-up finished (its root installed).
  int openMainWindow();
  ZelkDesktopApp* rootOf(int windowId) const;
  // A player window: the real start-up, or LightPlayerWindow when `fake`.
  int openPlayerWindow(bool fake, const QString& launchText = {});
  LightPlayerWindow* fakePlayer(int windowId) const;

  // Every diagnostic line written so far (waits until the window's log has
  // written what was queued before).
  QStringList logLines(int windowId);

  ShellPlatform platformFor();
  ShellServices servicesFor(AppContext& context);

  QTemporaryDir supportDir;
  FakeService service;
  FakeTrays trays;
  FakeWebViews webViews;
  // The windows' web views when set, instead of `webViews`.
  platform::WebViewFactory createWebView;
  std::vector<int> exitCodes;
  std::vector<QUrl> browserOpens;
  bool browserOpens_ok = true;
  bool trayAvailable = true;
  platform::DisplayInfo display{QStringLiteral("primary"), QRect(0, 0, 1920, 1080),
                                QRect(0, 0, 1920, 1040), 1.0, true};
  std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
  ExitLimits limits;
  // The main screen's waits (short: no cover to sit out) and seams.
  MainScreenSettings mainScreen = quickMainScreenSettings();
  static MainScreenSettings quickMainScreenSettings();
  // Changes to the player window screen's services (light pages), when set.
  std::function<void(PlayerWindowScreenServices&)> adjustPlayerWindow;
  // Overrides of the window's services, when set.
  std::function<void(ShellServices&)> adjustServices;
  // Main windows get the host's channel "vorn/boss_key"; this serves its
  // host side.
  std::function<QCoro::Task<Json>(const platform::MethodCall&)> hostHandler;

 private:
  std::map<int, LightPlayerWindow*> fakePlayers_;
  bool nextPlayerFake_ = false;
};

}  // namespace vorn::testing
