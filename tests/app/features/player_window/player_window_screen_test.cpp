// The player window's screen as the main window drives it over the window
// channel: the real PlayerWindowScreen with light pages.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QTest>

#include "app/services/windows/channel_test_windows.h"
#include "app/theme/theme_metrics.h"
#include "platform/core/errors.h"
#include "platform/windows/window_controller.h"
#include "platform/windows/window_registry.h"
#include "support/task_outcome.h"

namespace vorn {
namespace {

using platform::WindowRegistry;
using testing::ChannelWindows;
using testing::expectFailure;
using testing::expectValue;
using testing::Json;
using testing::LightPlayerWindow;
using testing::waitForOutcome;
using Events = std::vector<std::string>;

class PlayerWindowScreenTest : public ::testing::Test {
 protected:
  void SetUp() override { mainId_ = windows_.openMainWindow(); }

  // A player window opened with the video, its calls and events forgotten.
  void openPlayer(const Json& video = Json{{"vod_id", "1"}, {"vod_name", "第一部"}}) {
    expectValue(service().open(video));
    player().calls.clear();
    player().events.clear();
  }
  PlayerWindowService& service() { return windows_.window(mainId_)->service; }
  int playerId() { return *windows_.playerWindowId(); }
  LightPlayerWindow& player() { return *windows_.window(playerId())->player; }
  PlayerWindowScreen& screen() { return player().screen(); }
  platform::WindowController& playerWindow() {
    return *WindowRegistry::instance().engine(playerId())->windowController();
  }
  // A call from the main window, as the service would make it (no retries).
  QCoro::Task<Json> call(const char* method, Json arguments = Json::object()) {
    return WindowRegistry::instance().invoke(mainId_, playerId(), method, std::move(arguments),
                                             std::chrono::milliseconds(5000));
  }
  QString emptyText() {
    auto* label = screen().findChild<QLabel*>(QStringLiteral("playerWindowEmptyText"));
    return label ? label->text() : QString();
  }
  bool waitForWindowGone(int id) {
    const bool gone = QTest::qWaitFor([&] { return !WindowRegistry::instance().engine(id); });
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return gone;
  }

  ChannelWindows windows_;
  int mainId_ = -1;
};

TEST_F(PlayerWindowScreenTest, SetVideoSwitchesUnlessTheSameVideoIsShownOrAHideRuns) {
  openPlayer();
  // The id already shown: nothing saved, nothing rebuilt.
  expectValue(call("set_video", Json{{"video", {{"id", "1"}}}}));
  EXPECT_EQ(player().events, Events{});
  // No map: null at once, nothing changes.
  EXPECT_EQ(expectValue(call("set_video", Json{{"video", "2"}})), Json());
  EXPECT_EQ(expectValue(call("set_video", Json::array())), Json());
  EXPECT_EQ(player().events, Events{});
  // An empty id always switches: saved, unmounted, players awaited, mounted.
  expectValue(call("set_video", Json{{"video", {{"vod_name", "无编号"}}}}));
  EXPECT_EQ(player().events, (Events{"save", "page gone 1", "disposed", "page "}));
  EXPECT_EQ(expectValue(call("get_video_id")), "");
  player().events.clear();
  expectValue(call("set_video", Json{{"video", {{"vod_name", "无编号"}}}}));
  EXPECT_EQ(player().events, (Events{"save", "page gone ", "disposed", "page "}));

  // During a hide: dropped at once, the hide goes on and the video is not kept.
  player().holdSaves = platform::Completion<void>();
  auto hiding = call("hide_and_stop");
  ASSERT_TRUE(QTest::qWaitFor([&] { return screen().isHiding(); }));
  ASSERT_TRUE(QTest::qWaitFor([&] { return player().playbackSaves >= 3; }));
  EXPECT_EQ(expectValue(call("set_video", Json{{"video", {{"vod_id", "3"}}}})), Json());
  player().holdSaves->complete();
  player().holdSaves.reset();
  expectValue(std::move(hiding));
  EXPECT_FALSE(playerWindow().isVisible());
  EXPECT_EQ(expectValue(call("get_video_id")), "");
  EXPECT_EQ(emptyText(), "暂无正在播放的影片");
}

TEST_F(PlayerWindowScreenTest, TwoSwitchesRunInOrderAndTheIdIsEmptyBetweenUnmountAndMount) {
  openPlayer();
  player().holdDisposals = platform::Completion<void>();
  auto second = call("set_video", Json{{"video", {{"vod_id", "2"}}}});
  auto third = call("set_video", Json{{"video", {{"vod_id", "3"}}}});
  ASSERT_TRUE(QTest::qWaitFor([&] { return screen().isLoadingVideo(); }));
  EXPECT_EQ(expectValue(call("get_video_id")), "");
  EXPECT_EQ(emptyText(), "正在加载影片…");
  player().holdDisposals->complete();
  player().holdDisposals.reset();
  expectValue(std::move(second));
  expectValue(std::move(third));
  // The old page is gone and its players are released before the next mounts.
  EXPECT_EQ(player().events, (Events{"save", "page gone 1", "disposed", "page 2", "save",
                                     "page gone 2", "disposed", "page 3"}));
  EXPECT_EQ(expectValue(call("get_video_id")), "3");
}

TEST_F(PlayerWindowScreenTest, AFailedSaveStillSwitchesAndAFailedDisposalStaysLoading) {
  openPlayer();
  player().failingSaves = 1;
  expectValue(call("set_video", Json{{"video", {{"vod_id", "2"}}}}));
  EXPECT_EQ(expectValue(call("get_video_id")), "2");

  player().failingDisposals = 1;
  expectFailure<platform::StateError>(call("set_video", Json{{"video", {{"vod_id", "3"}}}}),
                                      "players failed");
  EXPECT_EQ(expectValue(call("get_video_id")), "");
  EXPECT_TRUE(screen().isLoadingVideo());
  EXPECT_EQ(emptyText(), "正在加载影片…");
  // The next switch mounts the page.
  expectValue(call("set_video", Json{{"video", {{"vod_id", "4"}}}}));
  EXPECT_EQ(expectValue(call("get_video_id")), "4");
}

TEST_F(PlayerWindowScreenTest, HidesShareOneSlotAndTheBossKeyKeepsThePage) {
  openPlayer();
  player().holdSaves = platform::Completion<void>();
  auto hide = call("hide_and_stop");
  ASSERT_TRUE(QTest::qWaitFor([&] { return player().playbackSaves == 1; }));
  auto boss = call("boss_key_hide");  // joins: no pause of its own
  player().holdSaves->complete();
  player().holdSaves.reset();
  expectValue(std::move(hide));
  expectValue(std::move(boss));
  EXPECT_EQ(player().playbackSaves, 1);
  EXPECT_FALSE(player().pausedByBossKey());

  openPlayer(Json{{"vod_id", "2"}});
  const std::int64_t generation = screen().videoGeneration();
  expectValue(call("boss_key_hide"));
  EXPECT_TRUE(player().pausedByBossKey());
  EXPECT_EQ(screen().videoGeneration(), generation);
  EXPECT_EQ(expectValue(call("get_video_id")), "2");
  expectValue(call("window_show"));
  EXPECT_TRUE(playerWindow().isVisible());
  EXPECT_FALSE(player().pausedByBossKey());
}

TEST_F(PlayerWindowScreenTest, TheCloseIsJoinedByLaterClosesAndHidesAndReportsAPauseFailure) {
  openPlayer();
  auto pauseFails = std::make_shared<VideoPlayerPauseController::Handler>(
      [](bool paused) -> QCoro::Task<void> {
        if (paused) throw platform::StateError("pause failed");
        co_return;
      });
  screen().pauseController().attach(pauseFails);
  player().holdSaves = platform::Completion<void>();
  const int id = playerId();
  auto close = screen().closeWindow();
  EXPECT_TRUE(screen().isClosing());
  auto again = call("close_and_stop");
  auto hide = call("hide_and_stop");
  auto show = call("window_show");
  auto video = call("set_video", Json{{"video", {{"vod_id", "9"}}}});
  ASSERT_TRUE(QTest::qWaitFor([&] { return player().calls.size() == 4; }));
  EXPECT_FALSE(playerWindow().isVisible());
  player().holdSaves->complete();
  player().holdSaves.reset();
  expectFailure<platform::StateError>(std::move(close), "pause failed");
  // The channel's callers share the close's outcome.
  expectFailure<platform::StateError>(std::move(again), "pause failed");
  expectFailure<platform::StateError>(std::move(hide), "pause failed");
  // A video or a show sent to a closing window says so: it is not shown.
  expectFailure<platform::StateError>(std::move(video), "播放窗口正在关闭");
  expectFailure<platform::StateError>(std::move(show), "播放窗口正在关闭");
  EXPECT_TRUE(waitForWindowGone(id));
  EXPECT_EQ(windows_.windowCount(), 1);
}

TEST_F(PlayerWindowScreenTest, ShowsFitTheLaunchBoundsFirstAndTheCurrentBoundsLater) {
  openPlayer();
  // Created with the main window's rectangle, fitted into its display.
  EXPECT_EQ(playerWindow().bounds(), QRect(100, 80, 1280, 800));
  EXPECT_TRUE(screen().hasShownOnce());

  // Two displays: a later show refits the current bounds into the display
  // holding most of them. (Nothing is placed at x or y = 0: the test
  // platform keeps a framed window's frame on the screen.)
  player().workAreas = {QRectF(0, 40, 1920, 1000), QRectF(1920, 40, 1280, 700)};
  playerWindow().setBounds(QRect(1800, 100, 1300, 800));
  expectValue(call("window_show"));
  EXPECT_EQ(playerWindow().bounds(), QRect(1920, 40, 1280, 700));

  // Only zero-size areas: nothing changes.
  const Json target{
      {"bounds", PlayerWindowService::encodeWindowBounds(QRectF(100, 80, 1100, 700))}};
  player().workAreas = {QRectF(0, 0, 0, 0), QRectF(10, 10, 0, 500)};
  expectValue(call("window_show"));
  expectValue(call("sync_window_bounds", target));
  EXPECT_EQ(playerWindow().bounds(), QRect(1920, 40, 1280, 700));
  // With an area again the main window's rectangle is taken.
  player().workAreas = {QRectF(0, 40, 1920, 1000)};
  expectValue(call("sync_window_bounds", target));
  EXPECT_EQ(playerWindow().bounds(), QRect(100, 80, 1100, 700));

  // Maximised: neither the main window's rectangle nor a show moves it.
  playerWindow().maximize();
  ASSERT_TRUE(QTest::qWaitFor([&] {
    return playerWindow().isMaximized() && playerWindow().bounds() != QRect(100, 80, 1100, 700);
  }));
  const QRect maximised = playerWindow().bounds();
  expectValue(call("sync_window_bounds",
                   Json{{"bounds", PlayerWindowService::encodeWindowBounds(
                                       QRectF(300, 200, 900, 600))}}));
  expectValue(call("window_show"));
  EXPECT_EQ(playerWindow().bounds(), maximised);
  EXPECT_TRUE(playerWindow().isMaximized());
}

TEST_F(PlayerWindowScreenTest, OtherMethodsAnswerAtOnce) {
  openPlayer();
  expectValue(call("set_theme_mode", Json{{"mode", 3}}));
  EXPECT_EQ(player().themeMode, "dark");
  expectValue(call("set_theme_mode", Json{{"mode", "sepia"}}));
  EXPECT_EQ(player().themeMode, "sepia");
  expectFailure<platform::NotImplementedError>(call("rewind"), "未实现的播放窗口方法: rewind");
  expectValue(call("sync_playback"));
  EXPECT_EQ(player().events, Events{"save"});
  player().failingSaves = 1;
  expectFailure<platform::StateError>(call("sync_playback"), "save failed");
}

TEST_F(PlayerWindowScreenTest, TheTitleComesFromTheVideoMap) {
  const std::vector<std::pair<Json, QString>> cases = {
      {Json{{"vod_name", "长河"}, {"title", "别名"}}, "长河"},
      {Json{{"title", ""}, {"name", "名称"}}, ""},
      {Json{{"name", 7}}, "7"},
      {Json{{"vod_id", "1"}}, "播放详情"},
  };
  for (const auto& [video, title] : cases) {
    EXPECT_EQ(PlayerWindowScreen::titleOf(video), title) << video.dump();
  }
}

TEST_F(PlayerWindowScreenTest, ThePagesSignInPageCompletesWhenLeft) {
  openPlayer();
  auto* page = dynamic_cast<testing::LightPlayerPage*>(screen().page());
  ASSERT_NE(page, nullptr);
  auto login = page->inputs.onOpenLogin();
  auto* shown = screen().findChild<QWidget*>(QStringLiteral("lightLoginPage"));
  ASSERT_NE(shown, nullptr);
  EXPECT_TRUE(shown->isVisibleTo(&screen()));
  // A full page with the panel centred at the size of the main window's dialog.
  QWidget* full = shown->parentWidget();
  ASSERT_EQ(full->objectName(), "playerLoginPage");
  QCoreApplication::processEvents();
  EXPECT_TRUE(full->isVisibleTo(&screen()));
  EXPECT_EQ(shown->size(), QSize(metrics::kLoginPanelWidth, metrics::kLoginPanelHeight));
  EXPECT_EQ(shown->geometry().center(), full->rect().center());
  EXPECT_FALSE(page->isVisibleTo(&screen()));
  ASSERT_TRUE(player().loginInputs);
  EXPECT_EQ(player().loginInputs->appName, "澜屿视频");
  // A sign-in leaves the page too.
  expectValue(player().loginInputs->onLoginSuccess());
  expectValue(std::move(login));
  EXPECT_TRUE(page->isVisibleTo(&screen()));

  auto again = page->inputs.onOpenLogin();
  player().loginInputs->onClose();
  expectValue(std::move(again));
}

TEST_F(PlayerWindowScreenTest, APageBackActionClosesTheWindow) {
  openPlayer();
  const int id = playerId();
  auto* page = dynamic_cast<testing::LightPlayerPage*>(screen().page());
  ASSERT_NE(page, nullptr);
  page->inputs.onBack();
  EXPECT_TRUE(waitForWindowGone(id));
}

}  // namespace
}  // namespace vorn
