// The main window's root: theme mode, first frame, key renewal, the dialogs
// after start-up, the retry from the fallback screen, tray and boss-key channel.
#include "app/features/shell/zelk_desktop_app.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QFile>
#include <QLabel>
#include <QTest>

#include "app/console_capture.h"
#include "app/qstring_printer.h"
#include "app/features/shell/fallback_screen.h"
#include "app/features/shell/main_screen.h"
#include "app/features/player_window/player_window_app.h"
#include "app/features/shell/shell_windows_fixture.h"
#include "app/features/shell/window_exit_coordinator.h"
#include "app/services/preferences/desktop_font_scale_service.h"
#include "app/services/preferences/desktop_preferences.h"
#include "app/services/windows/channel_test_windows.h"
#include "app/theme/app_theme.h"
#include "app/theme/theme_controller.h"
#include "platform/async/completion.h"
#include "platform/engine/engine.h"
#include "platform/engine/method_call_error.h"
#include "platform/engine/method_channel.h"
#include "platform/windows/window_controller.h"
#include "support/key_exchange_peer.h"
#include "support/task_outcome.h"

namespace vorn {
namespace {

using testing::expectValue;
using testing::logLineFieldsOf;
using testing::linesWithMessage;
using testing::waitUntil;

class ZelkDesktopAppTest : public testing::ShellWindowsFixture {
 protected:
  void storePreferences(const char* json) {
    QFile file(supportDir.filePath(QStringLiteral("preferences.json")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(json);
  }
  std::optional<Json> storedPreference(int windowId, const std::string& key) {
    const Json snapshot = expectValue(contextOf(windowId)->preferences().snapshot());
    if (!snapshot.contains(key)) return std::nullopt;
    return snapshot[key];
  }
};

TEST_F(ZelkDesktopAppTest, TheStoredThemeModeIsLightOrSystemOnlyWhenSpelledSoElseDark) {
  const std::pair<const char*, ThemeMode> cases[] = {
      {"{}", ThemeMode::dark},
      {R"({"desktop_theme_mode":"light"})", ThemeMode::light},
      {R"({"desktop_theme_mode":"system"})", ThemeMode::system},
      {R"({"desktop_theme_mode":"Light"})", ThemeMode::dark},
      {R"({"desktop_theme_mode":"dark"})", ThemeMode::dark},
      {R"({"desktop_theme_mode":"sepia"})", ThemeMode::dark},
  };
  for (const auto& [stored, mode] : cases) {
    SCOPED_TRACE(stored);
    storePreferences(stored);
    const int player = openPlayerWindow(true);
    const int main = openMainWindow();
    ZelkDesktopApp* root = rootOf(main);
    // The window's start-up stores its device id; once that write is on disk
    // the mode has long been read (and the next case's file is not
    // overwritten by this window's late write).
    ASSERT_TRUE(waitUntil([&] { return storedPreference(main, "device_id").has_value(); }));
    expectValue(contextOf(main)->preferences().flush());
    waitUntil([&] { return root->theme().mode() == mode; }, 2000);
    EXPECT_EQ(root->theme().mode(), mode);
    // Loading the mode does not tell the player window.
    const auto& calls = fakePlayer(player)->calls;
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "set_theme_mode"), 0);
    registry().closeAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

TEST_F(ZelkDesktopAppTest, TheStoredFontIsAppliedAtStartUpInBothWindows) {
  storePreferences(
      R"({"desktop_font_scale":1.2,"desktop_font_family":"fang_yuan","desktop_font_weight":700})");
  const auto holdsStoredFont = [](const ThemeController& theme) {
    const Typography& typography = theme.typography();
    return typography.family == DesktopFontFamily::fangYuan &&
           typography.weight == DesktopFontWeight::bold && typography.textScale == 1.2;
  };
  const int main = openMainWindow();
  EXPECT_TRUE(waitUntil([&] { return holdsStoredFont(rootOf(main)->theme()); }));

  const int player = openPlayerWindow(false);
  ASSERT_TRUE(waitUntil([&] { return registry().engine(player)->rootWidget(); }));
  auto* playerRoot = qobject_cast<PlayerWindowApp*>(registry().engine(player)->rootWidget());
  ASSERT_NE(playerRoot, nullptr);
  EXPECT_TRUE(waitUntil([&] { return holdsStoredFont(playerRoot->theme()); }));
}

TEST_F(ZelkDesktopAppTest, ChangingTheModeStoresItAppliesItAndTellsThePlayerWindow) {
  const int player = openPlayerWindow(true);
  const int main = openMainWindow();
  ZelkDesktopApp* root = rootOf(main);
  EXPECT_TRUE(root->theme().theme().dark);
  expectValue(root->setThemeMode(ThemeMode::light));
  EXPECT_EQ(storedPreference(main, "desktop_theme_mode"), Json("light"));
  EXPECT_FALSE(root->theme().theme().dark);
  EXPECT_EQ(fakePlayer(player)->themeMode, QStringLiteral("light"));
  // The title bar's quick switch goes the same way.
  auto* toggle = root->findChild<QAbstractButton*>(QStringLiteral("themeToggleButton"));
  ASSERT_NE(toggle, nullptr);
  EXPECT_EQ(toggle->toolTip(), QStringLiteral("切换为深色主题"));
  toggle->click();
  ASSERT_TRUE(waitUntil([&] { return root->theme().theme().dark; }));
  EXPECT_EQ(toggle->toolTip(), QStringLiteral("切换为浅色主题"));
  EXPECT_TRUE(waitUntil([&] { return fakePlayer(player)->themeMode == "dark"; }));

  // A player window that fails the call changes nothing else.
  fakePlayer(player)->failNext("set_theme_mode");
  testing::ConsoleCapture console;
  expectValue(root->setThemeMode(ThemeMode::system));
  EXPECT_EQ(root->theme().mode(), ThemeMode::system);
  EXPECT_TRUE(console.anyLineContains(QStringLiteral("同步播放窗口主题失败: ")));
}

// Saved fonts are read again by an open player window; loading them at
// start tells it nothing, and a player window that fails the call changes
// nothing in the main window.
TEST_F(ZelkDesktopAppTest, SavingTheFontsTellsThePlayerWindowLoadingThemDoesNot) {
  storePreferences(R"({"desktop_font_scale":1.1})");
  const int player = openPlayerWindow(true);
  const int main = openMainWindow();
  ZelkDesktopApp* root = rootOf(main);
  ASSERT_TRUE(waitUntil([&] { return root->theme().typography().textScale == 1.1; }));
  QTest::qWait(50);
  EXPECT_EQ(fakePlayer(player)->fontReloads, 0);

  DesktopFontScaleService& fonts = contextOf(main)->fontScale();
  expectValue(fonts.saveSettings(DesktopFontScale::extraLarge, DesktopFontFamily::fangYuan,
                                 DesktopFontWeight::bold));
  EXPECT_TRUE(waitUntil([&] { return fakePlayer(player)->fontReloads == 1; }));

  fakePlayer(player)->failNext("reload_font_settings");
  testing::ConsoleCapture console;
  expectValue(fonts.saveSettings(DesktopFontScale::standard, DesktopFontFamily::system,
                                 DesktopFontWeight::regular));
  EXPECT_TRUE(waitUntil([&] { return console.anyLineContains(QStringLiteral("同步播放窗口字体失败: ")); }));
  EXPECT_EQ(root->theme().typography().textScale, 1.0);
  EXPECT_EQ(fakePlayer(player)->fontReloads, 1);
}

TEST_F(ZelkDesktopAppTest, ALayerPutStraightOnTheWindowTakesTheThemeAndFollowsItsChanges) {
  const int main = openMainWindow();
  ZelkDesktopApp* root = rootOf(main);
  QWidget* window = root->window();
  ASSERT_NE(window, root);
  // As the danmaku dialog and the search drop-down are.
  auto* layer = new QLabel(window);
  layer->setProperty("textRole", QStringLiteral("secondary"));
  for (const bool dark : {true, false}) {
    SCOPED_TRACE(dark);
    expectValue(root->setThemeMode(dark ? ThemeMode::dark : ThemeMode::light));
    const AppThemeData& theme = root->theme().theme();
    EXPECT_EQ(window->styleSheet(), AppTheme::styleSheet(theme));
    layer->ensurePolished();
    EXPECT_EQ(layer->palette().color(QPalette::WindowText), theme.colors.textSecondary);
    // The pages keep the same colours, from one sheet.
    EXPECT_EQ(root->palette().color(QPalette::Window), theme.palette.background);
  }
}

TEST_F(ZelkDesktopAppTest, TheFirstFrameTakesItsShareOfThePrimaryDisplayInLogicalPixels) {
  struct Case {
    QSize display;
    double scale;
    QSize window;
  };
  const Case cases[] = {
      {{1920, 1080}, 1.0, {1536, 1015}}, {{1366, 768}, 1.0, {1280, 800}},
      {{1024, 600}, 1.0, {1280, 800}},   {{5120, 2880}, 1.0, {3200, 2400}},
      // A display at twice the density reports its logical size already.
      {{1920, 1080}, 2.0, {1536, 1015}},
  };
  for (const Case& c : cases) {
    const platform::DisplayInfo info{QStringLiteral("d"), QRect(QPoint(0, 0), c.display),
                                     QRect(QPoint(0, 0), c.display), c.scale, true};
    EXPECT_EQ(ZelkDesktopApp::firstFrameSize(info), c.window)
        << c.display.width() << "x" << c.display.height() << " at " << c.scale;
  }
  // As the host does: the window shows at the first frame; by then it has its
  // size and place.
  const int main = registry().createWindow(QString());
  QWidget* window = registry().window(main);
  std::optional<QRect> atFirstFrame;
  QObject::connect(registry().engine(main), &platform::Engine::firstFrame, window,
                   [&] { atFirstFrame = window->geometry(); });
  ASSERT_TRUE(waitUntil([&] { return window->isVisible() && atFirstFrame.has_value(); }));
  EXPECT_EQ(window->size(), QSize(1536, 1015));
  EXPECT_EQ(atFirstFrame->size(), QSize(1536, 1015));
  EXPECT_EQ(atFirstFrame->center(), window->geometry().center());
}

TEST_F(ZelkDesktopAppTest, KeysAreRenewedAfterAPauseOf240SecondsNotBefore) {
  testing::KeyExchangePeer keyExchange(service);
  const int main = openMainWindow();
  ZelkDesktopApp* root = rootOf(main);
  // The main screen's own start-up makes sure of the keys first.
  ASSERT_TRUE(waitUntil([&] {
    auto* screen = qobject_cast<MainScreen*>(root->homePage());
    return screen && screen->isStartupReady();
  }));
  const auto exchanges = [&] {
    return service.requestsTo(QStringLiteral("/api/sync/preferences")).size();
  };
  const qsizetype before = exchanges();
  const struct {
    std::chrono::seconds pause;
    Qt::ApplicationState pausedState;
    qsizetype renewals;
  } cases[] = {
      {std::chrono::seconds(239), Qt::ApplicationInactive, 0},
      {std::chrono::seconds(240), Qt::ApplicationInactive, 1},
      {std::chrono::seconds(600), Qt::ApplicationSuspended, 1},
  };
  qsizetype expected = before;
  for (const auto& c : cases) {
    root->handleApplicationState(c.pausedState);
    now += c.pause / 2;
    root->handleApplicationState(Qt::ApplicationHidden);  // the first pause time counts
    now += c.pause - c.pause / 2;
    root->handleApplicationState(Qt::ApplicationActive);
    expected += c.renewals;
    ASSERT_TRUE(waitUntil([&] { return !root->isRenewingKeys(); }));
    QTest::qWait(20);
    EXPECT_EQ(exchanges(), expected) << c.pause.count() << " s";
  }
  // A resume without a recorded pause renews nothing.
  root->handleApplicationState(Qt::ApplicationActive);
  QTest::qWait(20);
  EXPECT_EQ(exchanges(), expected);
}

TEST_F(ZelkDesktopAppTest, TheUpdateOfferIsFetchedOnlyAfterTheAnnouncementClosed) {
  std::vector<std::string> events;
  platform::Completion<void> announcementClosed;
  adjustServices = [&](ShellServices& services) {
    services.fetchAnnouncement = [&]() -> QCoro::Task<std::optional<PCAnnouncementConfig>> {
      events.push_back("fetch announcement");
      co_return PCAnnouncementConfig{};
    };
    services.showAnnouncementDialog = [&](QWidget*, PCAnnouncementConfig) -> QCoro::Task<void> {
      events.push_back("show announcement");
      co_await platform::Completion<void>(announcementClosed);
    };
    services.fetchUpdateOffer = [&]() -> QCoro::Task<std::optional<PCUpdateInfo>> {
      events.push_back("fetch update");
      co_return PCUpdateInfo{};
    };
    services.showUpdateDialog = [&](QWidget*, PCUpdateInfo) -> QCoro::Task<void> {
      events.push_back("show update");
      co_return;
    };
  };
  const int main = openMainWindow();
  ZelkDesktopApp* root = rootOf(main);
  ASSERT_TRUE(waitUntil([&] { return root->isAnnouncementShown() && events.size() >= 2; }));
  QTest::qWait(50);
  EXPECT_EQ(events, (std::vector<std::string>{"fetch announcement", "show announcement"}));
  EXPECT_FALSE(root->isUpdateShown());
  announcementClosed.complete();
  ASSERT_TRUE(waitUntil([&] { return events.size() == 4; }));
  EXPECT_EQ(events, (std::vector<std::string>{"fetch announcement", "show announcement",
                                              "fetch update", "show update"}));
  root->onMainScreenStartupReady();  // a second report runs nothing again
  QTest::qWait(50);
  EXPECT_EQ(events.size(), 4u);
}

TEST_F(ZelkDesktopAppTest, AfterAFailedStartNoDialogEvenWhenTheRetryWorks) {
  testing::KeyExchangePeer keyExchange(service);
  std::vector<std::string> events;
  adjustServices = [&](ShellServices& services) {
    services.fetchAnnouncement = [&]() -> QCoro::Task<std::optional<PCAnnouncementConfig>> {
      co_return PCAnnouncementConfig{};
    };
    services.showAnnouncementDialog = [&](QWidget*, PCAnnouncementConfig) -> QCoro::Task<void> {
      events.push_back("show announcement");
      co_return;
    };
    services.fetchUpdateOffer = [&]() -> QCoro::Task<std::optional<PCUpdateInfo>> {
      events.push_back("fetch update");
      co_return std::nullopt;
    };
  };
  service.setReply("GET", QStringLiteral("/zelk.json"), testing::FakeReply::empty(503));
  const int main = openMainWindow();
  ZelkDesktopApp* root = rootOf(main);
  ASSERT_NE(qobject_cast<FallbackScreen*>(root->homePage()), nullptr);
  EXPECT_TRUE(root->serverConnectionFailed());

  // Still failing: the retry says so and the fallback screen stays.
  testing::ConsoleCapture console;
  EXPECT_FALSE(expectValue(root->retryServerConnection()));
  EXPECT_TRUE(console.anyLineContains(QStringLiteral("重试 API 初始化失败，错误码 CFG-001")));
  ASSERT_NE(qobject_cast<FallbackScreen*>(root->homePage()), nullptr);

  // The service is back: reconnecting shows the main screen, with session keys.
  service.setReply("GET", QStringLiteral("/zelk.json"),
                   testing::FakeReply::text(service.encryptedConfigDocument()));
  root->homePage()->findChild<QAbstractButton*>(QStringLiteral("fallbackReconnect"))->click();
  const bool switched =
      waitUntil([&] { return qobject_cast<MainScreen*>(root->homePage()) != nullptr; });
  ASSERT_TRUE(switched) << console.lines().join('\n').toStdString();
  EXPECT_FALSE(root->serverConnectionFailed());
  EXPECT_EQ(service.requestsTo(QStringLiteral("/api/sync/preferences")).size(), 1);
  EXPECT_TRUE(contextOf(main)->shell().startupFailed);  // the start-up's own record stays
  QTest::qWait(100);
  EXPECT_TRUE(events.empty());
  EXPECT_FALSE(root->isAnnouncementShown());
}

TEST_F(ZelkDesktopAppTest, TheTrayMenuHasItsKeysAndEachClickIsRecorded) {
  const int main = openMainWindow();
  ZelkDesktopApp* root = rootOf(main);
  testing::FakeSystemTray* tray = trays.current();
  ASSERT_NE(tray, nullptr);
  EXPECT_TRUE(tray->iconSet);
  EXPECT_EQ(tray->toolTip, QStringLiteral("澜屿视频"));
  ASSERT_EQ(tray->menu.size(), 4u);
  EXPECT_EQ(tray->menu[0].key, "show_window");
  EXPECT_EQ(tray->menu[0].label, QStringLiteral("显示主窗口"));
  EXPECT_EQ(tray->menu[1].key, "show_player");
  EXPECT_EQ(tray->menu[1].label, QStringLiteral("显示播放窗口"));
  EXPECT_TRUE(tray->menu[2].separator);
  EXPECT_FALSE(tray->menu[2].enabled);
  EXPECT_EQ(tray->menu[3].key, "exit_app");
  EXPECT_EQ(tray->menu[3].label, QStringLiteral("退出应用"));

  platform::WindowController* window = registry().engine(main)->windowController();
  window->hide();
  tray->pressLeft();
  ASSERT_TRUE(waitUntil([&] { return window->isVisible(); }));
  tray->pressRight();
  EXPECT_EQ(tray->menuPopUps, 1);

  window->hide();
  tray->clickMenuItem(QStringLiteral("show_window"));
  ASSERT_TRUE(waitUntil([&] { return window->isVisible(); }));
  tray->clickMenuItem(QStringLiteral("show_player"));  // no player window: nothing more
  tray->clickMenuItem(QStringLiteral("no_such_item"));
  const QStringList records =
      linesWithMessage(logLines(main), QStringLiteral("老板键窗口退出诊断："));
  QStringList stages;
  for (const QString& line : records) {
    const Json fields = logLineFieldsOf(line);
    EXPECT_EQ(fields["method"], "onTrayMenuItemClick");
    EXPECT_EQ(fields["sessionId"], "boss-key-window-exit");
    EXPECT_EQ(fields["runId"], "pre-fix");
    EXPECT_EQ(fields["windowId"], main);
    EXPECT_TRUE(fields["state"].contains("menuKey"));
    stages << QString::fromStdString(fields["stage"].get<std::string>());
  }
  EXPECT_EQ(stages, (QStringList{"entry", "show_window_requested", "entry",
                                 "show_player_requested"}));
  EXPECT_FALSE(root->exits().isClosing());
}

TEST_F(ZelkDesktopAppTest, TheBossKeyChannelIsServedAndTheStoredShortcutIsSent) {
  std::vector<Json> hotkeys;
  hostHandler = [&](const platform::MethodCall& call) -> QCoro::Task<Json> {
    if (call.method == "setHotkey") hotkeys.push_back(call.arguments);
    co_return true;
  };
  storePreferences(R"({"desktop_boss_key":"{\"modifiers\":3,\"virtualKey\":66,\"label\":\"Ctrl+Alt+B\"}"})");
  const int main = openMainWindow();
  ZelkDesktopApp* root = rootOf(main);
  ASSERT_TRUE(waitUntil([&] { return !hotkeys.empty(); }));
  EXPECT_EQ(hotkeys.front(), Json::parse(R"({"modifiers":3,"virtualKey":66})"));

  platform::MethodChannel* channel =
      registry().engine(main)->methodChannel(QStringLiteral("vorn/boss_key"));
  ASSERT_NE(channel, nullptr);
  // Any other method is answered with nothing and changes nothing.
  EXPECT_EQ(expectValue(channel->invokeApp("somethingElse")), Json());
  EXPECT_FALSE(root->exits().isBossKeyHidden());
  EXPECT_EQ(expectValue(channel->invokeApp("hotkeyPressed")), Json());
  EXPECT_TRUE(root->exits().isBossKeyHidden());
}

TEST_F(ZelkDesktopAppTest, AStoredShortcutBeyond32BitsReachesTheHostUnchanged) {
  std::vector<Json> hotkeys;
  hostHandler = [&](const platform::MethodCall& call) -> QCoro::Task<Json> {
    if (call.method == "setHotkey") hotkeys.push_back(call.arguments);
    throw platform::MethodCallError("invalid_arguments", "Hotkey values are invalid.");
    co_return true;
  };
  // 4294967377 is 2^32 + 81: narrowed, it would register Q, a key nobody chose.
  storePreferences(R"({"desktop_boss_key":"{\"modifiers\":4294967297,\"virtualKey\":4294967377}"})");
  openMainWindow();
  ASSERT_TRUE(waitUntil([&] { return !hotkeys.empty(); }));
  EXPECT_EQ(hotkeys.front().dump(), R"({"modifiers":4294967297,"virtualKey":4294967377})");
}

}  // namespace
}  // namespace vorn
