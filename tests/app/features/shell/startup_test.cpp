// The start-up of both kinds of window: its stage lines, the store repair,
// a failing API start (the fallback screen) and the lost-sign-in dialog.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include "app/app_context.h"
#include "app/console_capture.h"
#include "app/features/shell/fallback_screen.h"
#include "app/features/shell/main_screen.h"
#include "app/features/player_window/player_window_app.h"
#include "app/features/player_window/player_window_screen.h"
#include "app/services/windows/player_window_service.h"
#include "app/features/shell/shell_windows_fixture.h"
#include "app/services/api/api_service.h"
#include "app/services/preferences/desktop_preferences.h"
#include "app/services/session/auth_service.h"
#include "platform/engine/engine.h"
#include "platform/engine/host_application.h"
#include "platform/windows/window_controller.h"
#include "support/store_stand_ins.h"
#include "support/task_outcome.h"

namespace vorn {
namespace {

using testing::expectValue;
using testing::logLineFieldsOf;
using testing::linesWithMessage;
using testing::waitUntil;

const QString kStagePrefix = QStringLiteral("启动阶段：");

using StartupTest = testing::ShellWindowsFixture;

QString stageOf(const QString& line) {
  return QString::fromStdString(logLineFieldsOf(line).value("stage", std::string()));
}

TEST_F(StartupTest, EachBranchWritesItsStagesInOrderWithTheFieldsKnownSoFar) {
  struct Case {
    const char* name;
    bool player;
    bool withMainWindow;
    QStringList stages;
  };
  const QStringList common = {"log_ready", "media_layer_ready", "window_platform_ready",
                              "window_controller_ready", "window_role_detected"};
  const QStringList playerStart = {"player_branch_entered", "player_window_ready_to_show",
                                   "player_api_auth_init_started"};
  const QStringList playerEnd = {"player_video_decoded", "player_run_app_started"};
  const Case cases[] = {
      {"main window", false, false, common + QStringList{"preferences_recovery_checked"}},
      {"player window", true, true,
       common + playerStart + QStringList{"player_api_auth_init_completed"} + playerEnd},
      {"player window without a main window", true, false,
       common + playerStart + QStringList{"player_api_auth_init_failed"} + playerEnd},
  };
  QStringList allStages = common + playerStart + playerEnd;
  allStages << "preferences_recovery_checked" << "player_api_auth_init_completed"
            << "player_api_auth_init_failed";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case writes into a support folder of its own.
    QTemporaryDir caseDir;
    qputenv("VORN_APP_SUPPORT_DIR", caseDir.path().toUtf8());
    qsizetype skip = 0;
    if (c.withMainWindow) {
      const int mainId = openMainWindow();
      (void)logLines(mainId);
      skip = testing::diagnosticLogLines(caseDir.path()).size();
    }
    testing::ConsoleCapture console;
    int id = -1;
    if (c.player) {
      id = openPlayerWindow(false);
      ASSERT_TRUE(waitUntil([&] {
        return registry().engine(id) && registry().engine(id)->rootWidget();
      }));
    } else {
      id = openMainWindow();
    }
    (void)logLines(id);
    QStringList lines;
    for (const QString& line : linesWithMessage(
             testing::diagnosticLogLines(caseDir.path()).mid(skip), kStagePrefix)) {
      if (allStages.contains(stageOf(line))) lines << line;
    }
    QStringList stages;
    for (const QString& line : lines) stages << stageOf(line);
    EXPECT_EQ(stages, c.stages);
    for (const QString& line : lines) {
      const Json fields = logLineFieldsOf(line);
      const QString stage = stageOf(line);
      const int position = static_cast<int>(c.stages.indexOf(stage));
      EXPECT_EQ(fields.contains("windowId"), position >= 3) << line.toStdString();
      EXPECT_EQ(fields.contains("role"), position >= 4) << line.toStdString();
      if (fields.contains("role")) {
        EXPECT_EQ(fields["role"], c.player ? "player" : "main");
        EXPECT_EQ(fields["windowId"], std::to_string(id));
      }
      EXPECT_TRUE(line.contains(" [INFO] " + kStagePrefix + stage)) << line.toStdString();
    }
    EXPECT_EQ(console.anyLineContains(QStringLiteral("播放窗口 API 初始化失败，错误码 CFG-001")),
              c.player && !c.withMainWindow);
    registry().closeAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTest::qWait(50);  // the closed windows' last lines land in their own folder
  }
  qputenv("VORN_APP_SUPPORT_DIR", supportDir.path().toUtf8());
}

TEST_F(StartupTest, ThePlayerWindowStartsWithTheVideoOfItsLaunchTextAndStaysHidden) {
  const int main = openMainWindow();
  const struct {
    QString launchText;
    Json video;
  } cases[] = {
      {QStringLiteral(R"({"businessId":"player_window","video":{"vod_id":"42","title":"影片"}})"),
       Json::parse(R"({"vod_id":"42","title":"影片"})")},
      {QStringLiteral(R"({"businessId":"player_window"})"), Json::object()},
      {QStringLiteral(R"({"businessId":"player_window","video":"not a map"})"), Json::object()},
  };
  for (const auto& c : cases) {
    const int player = openPlayerWindow(false, c.launchText);
    ASSERT_TRUE(waitUntil([&] { return registry().engine(player)->rootWidget(); }));
    auto* root = qobject_cast<PlayerWindowApp*>(registry().engine(player)->rootWidget());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->video(), c.video);
    auto* window = registry().engine(player)->windowController();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(window->isPreventClose());  // the screen asks instead
    window->destroy();
  }
  (void)main;
}

TEST_F(StartupTest, AFailedStoreRepairIsOneErrorLineWithOnlyTheStageAndStartUpGoesOn) {
  // A corrupt store that cannot be rebuilt: a folder stands where the new
  // store is written first.
  QFile store(QDir(supportDir.path()).filePath(QStringLiteral("preferences.json")));
  ASSERT_TRUE(store.open(QIODevice::WriteOnly));
  store.write("{broken");
  store.close();
  ASSERT_TRUE(QDir(supportDir.path()).mkpath(QStringLiteral("preferences.json.repair.tmp")));
  const int main = openMainWindow();
  const QStringList lines = logLines(main);
  const QStringList failures = linesWithMessage(lines, kStagePrefix + "本地偏好恢复检查失败");
  ASSERT_EQ(failures.size(), 1);
  EXPECT_TRUE(failures.front().contains(" [ERROR] "));
  EXPECT_EQ(logLineFieldsOf(failures.front()), Json::parse(R"({"stage":"preferences_recovery_failed"})"));
  EXPECT_TRUE(failures.front().contains(" | error="));
  EXPECT_TRUE(linesWithMessage(lines, kStagePrefix + "preferences_recovery_checked").isEmpty());
  // The API client was still initialised.
  EXPECT_FALSE(service.requestsTo(QStringLiteral("/zelk.json")).isEmpty());
}

// A device or a pipe in the store's place neither floods the start nor stops it.
TEST_F(StartupTest, TheMainWindowStartsWithWhatIsNoStoreMovedAside) {
  for (const testing::StoreStandIn& standIn : testing::nonStoreStandIns()) {
    SCOPED_TRACE(standIn.what);
    // Each case starts in a support folder of its own.
    QTemporaryDir caseDir;
    qputenv("VORN_APP_SUPPORT_DIR", caseDir.path().toUtf8());
    const QString path = QDir(caseDir.path()).filePath(QStringLiteral("preferences.json"));
    ASSERT_TRUE(standIn.make(path));
    const int main = openMainWindow();
    (void)logLines(main);
    const QStringList lines = testing::diagnosticLogLines(caseDir.path());
    EXPECT_EQ(linesWithMessage(lines, kStagePrefix + "preferences_recovery_checked").size(), 1);
    EXPECT_EQ(linesWithMessage(lines, QStringLiteral("本地偏好文件格式异常，已备份并重建")).size(), 1);
    EXPECT_TRUE(QFileInfo(path).isFile());
    EXPECT_TRUE(expectValue(contextOf(main)->preferences().set("after", 1)));
    registry().closeAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTest::qWait(50);  // the closed window's last lines land in its own folder
  }
  qputenv("VORN_APP_SUPPORT_DIR", supportDir.path().toUtf8());
}

TEST_F(StartupTest, AnUnusableLogFolderStopsNeitherWindowAndIsReportedOncePerWindow) {
  adjustPlayerWindow = [](PlayerWindowScreenServices& services) {
    services.createPage = [](PlayerPageInputs, QWidget* parent) { return new QWidget(parent); };
  };
  // A file where the folder "logs" should be: no line can be written.
  QFile blocker(QDir(supportDir.path()).filePath(QStringLiteral("logs")));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  testing::ConsoleCapture console;

  const int main = openMainWindow();
  EXPECT_FALSE(contextOf(main)->shell().startupFailed);
  ASSERT_TRUE(waitUntil([&] { return registry().window(main)->isVisible(); }));

  expectValue(contextOf(main)->playerWindows().open(Json{{"vod_id", "7"}}));
  const std::vector<platform::WindowInfo> windows = registry().windows();
  ASSERT_EQ(windows.size(), 2u);
  EXPECT_TRUE(registry().window(windows.back().id)->isVisible());
  EXPECT_NE(qobject_cast<PlayerWindowApp*>(registry().engine(windows.back().id)->rootWidget()),
            nullptr);
  EXPECT_EQ(console.lines()
                .filter(QStringLiteral("vorn_desktop: the diagnostic log cannot be written: "))
                .size(),
            2);
}

TEST_F(StartupTest, AFailingApiStartShowsTheFallbackScreenAndStillAppliesTheWindowOptions) {
  service.setReply("GET", QStringLiteral("/zelk.json"), testing::FakeReply::empty(503));
  testing::ConsoleCapture console;
  const int main = openMainWindow();
  AppContext* context = contextOf(main);
  EXPECT_TRUE(context->shell().startupFailed);
  EXPECT_EQ(context->shell().startupError,
            QStringLiteral("应用配置异常，请重启后重试（CFG-001）"));
  EXPECT_TRUE(console.anyLineContains(QStringLiteral("API 初始化失败，错误码 CFG-001")));
  EXPECT_NE(qobject_cast<FallbackScreen*>(rootOf(main)->homePage()), nullptr);
  // The session was not initialised after the API client failed.
  EXPECT_TRUE(linesWithMessage(logLines(main), QStringLiteral("认证初始化完成")).isEmpty());

  platform::WindowController* window = registry().engine(main)->windowController();
  EXPECT_TRUE(window->isPreventClose());
  EXPECT_EQ(window->title(), QStringLiteral("澜屿视频"));
  EXPECT_EQ(registry().window(main)->minimumSize(), QSize(1024, 680));
  EXPECT_TRUE(registry().window(main)->windowFlags().testFlag(Qt::FramelessWindowHint));
  EXPECT_TRUE(context->api().onUnauthorized().holdsAction());
}

TEST_F(StartupTest, ALostSignInAsksAgainOnlyWhenNoOtherWindowStoredNewTokens) {
  const int main = openMainWindow();
  AppContext* context = contextOf(main);
  int loginOpened = 0;
  context->shell().activeLoginOpener.set([&]() -> QCoro::Task<void> {
    ++loginOpened;
    co_return;
  });

  // Another window has stored new tokens: the reload finds them.
  expectValue(context->preferences().set("auth_token", Json("fresh-access")));
  expectValue(context->preferences().set("auth_refresh_token", Json("fresh-refresh")));
  expectValue(context->api().notifyUnauthorized());
  QStringList lines = logLines(main);
  const QStringList recovered = linesWithMessage(lines, QStringLiteral("主窗口reload后恢复凭据"));
  ASSERT_EQ(recovered.size(), 1);
  EXPECT_EQ(logLineFieldsOf(recovered.front())["dialogShown"], false);
  EXPECT_EQ(rootOf(main)->findChild<QWidget*>(QStringLiteral("unauthorizedDialog")), nullptr);

  // Nothing stored: the dialog asks, and "重新登录" opens the sign-in.
  expectValue(context->preferences().remove("auth_token"));
  expectValue(context->preferences().remove("auth_refresh_token"));
  auto notified = context->api().notifyUnauthorized();
  QWidget* dialog = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    dialog = rootOf(main)->findChild<QWidget*>(QStringLiteral("unauthorizedDialog"));
    return dialog && dialog->isVisible();
  }));
  auto* relogin = dialog->findChild<QAbstractButton*>(QStringLiteral("unauthorizedRelogin"));
  ASSERT_NE(relogin, nullptr);
  relogin->click();
  expectValue(std::move(notified));
  EXPECT_EQ(loginOpened, 1);
  lines = logLines(main);
  EXPECT_EQ(linesWithMessage(lines, QStringLiteral("主窗口显示未授权对话框")).size(), 1);
  EXPECT_EQ(linesWithMessage(lines, QStringLiteral("主窗口未授权回调开始")).size(), 2);
}

TEST_F(StartupTest, FailuresNothingCaughtBecomeErrorLinesOfTheirWindow) {
  const int main = openMainWindow();
  QWidget* titleBar = rootOf(main)->findChild<QWidget*>(QStringLiteral("titleBar"));
  ASSERT_NE(titleBar, nullptr);
  {
    testing::ConsoleCapture console;
    platform::HostApplication::reportEventFailure(
        titleBar, QEvent::MouseButtonPress,
        std::make_exception_ptr(platform::StateError("button broke")));
    // The console hears of a screen error first, as the toolkit reports it.
    EXPECT_TRUE(console.anyLineContains(QStringLiteral("button broke")));
  }
  contextOf(main)->forget(
      []() -> QCoro::Task<void> {
        throw platform::FormatError("task broke");
        co_return;
      }(),
      QStringLiteral("test task"));

  const QStringList lines = logLines(main);
  const QStringList screen = linesWithMessage(lines, QStringLiteral("未处理的界面错误"));
  ASSERT_EQ(screen.size(), 1);
  EXPECT_TRUE(screen.front().contains(" [ERROR] "));
  EXPECT_TRUE(screen.front().endsWith(" | error=button broke"));
  const Json fields = logLineFieldsOf(screen.front());
  EXPECT_EQ(fields["library"], "Qt");
  EXPECT_EQ(fields["context"], "QEvent::MouseButtonPress to vorn::CustomTitleBar \"titleBar\"");
  const QStringList async = linesWithMessage(lines, QStringLiteral("未处理的异步错误"));
  ASSERT_EQ(async.size(), 1);
  EXPECT_TRUE(async.front().endsWith(" | error=task broke"));
}

}  // namespace
}  // namespace vorn
