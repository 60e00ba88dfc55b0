// The main window opens, re-targets, hides and closes the player window
// through PlayerWindowService, over the real window registry.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

#include "app/services/windows/channel_test_windows.h"
#include "platform/windows/window_controller.h"
#include "platform/windows/window_registry.h"
#include "support/task_outcome.h"

namespace vorn {
namespace {

using platform::WindowRegistry;
using testing::ChannelWindows;
using testing::expectFailure;
using testing::expectValue;
using testing::LightPlayerWindow;
using testing::Json;
using testing::waitForOutcome;
using Calls = std::vector<std::string>;

const Calls kFirstOpen = {"sync_window_bounds", "window_show", "window_focus"};
const Calls kReuseSameVideo = {"sync_window_bounds", "get_video_id", "window_show", "window_focus"};
const Calls kReuseNewVideo = {"sync_window_bounds", "get_video_id", "set_video", "window_show",
                              "window_focus"};

class PlayerWindowOpenTest : public ::testing::Test {
 protected:
  void SetUp() override { mainId_ = windows_.openMainWindow(); }

  PlayerWindowService& service() { return windows_.window(mainId_)->service; }
  LightPlayerWindow& player() { return *windows_.window(*windows_.playerWindowId())->player; }
  platform::WindowController& playerWindow() {
    return *WindowRegistry::instance().engine(*windows_.playerWindowId())->windowController();
  }
  // The calls the player window received since the last look.
  Calls takeCalls() { return std::exchange(player().calls, {}); }

  ChannelWindows windows_;
  int mainId_ = -1;
};

TEST_F(PlayerWindowOpenTest, OpensRetargetsAndClosesThePlayerWindow) {
  const Json first = Json::parse(R"({"vod_name":"第一部","vod_id":"42","vod_pic":"p.jpg"})");
  expectValue(service().open(first));

  // Created hidden with the launch text, then shown over the main window.
  ASSERT_TRUE(windows_.playerWindowId());
  const QString launchText = WindowRegistry::instance().windows().back().launchText;
  EXPECT_EQ(launchText.toStdString(),
            PlayerWindowService::encodeVideo(first, QRectF(100, 80, 1280, 800)).toStdString());
  EXPECT_EQ(takeCalls(), kFirstOpen);
  EXPECT_TRUE(playerWindow().isVisible());
  EXPECT_EQ(playerWindow().bounds(), QRect(100, 80, 1280, 800));
  EXPECT_EQ(player().shownVideo().dump(), first.dump());

  // The same video again: not sent, its playback goes on.
  expectValue(service().open(Json{{"id", 42}}));
  EXPECT_EQ(takeCalls(), kReuseSameVideo);
  EXPECT_EQ(player().videoSwitches(), 0);

  // Another video, from a moved main window: re-targeted and re-fitted.
  WindowRegistry::instance().window(mainId_)->setGeometry(1000, 500, 1440, 900);
  const Json second = Json{{"vod_id", 43}, {"vod_name", "第二部"}};
  expectValue(service().open(second));
  EXPECT_EQ(takeCalls(), kReuseNewVideo);
  EXPECT_EQ(player().shownVideo().dump(), second.dump());
  EXPECT_EQ(playerWindow().bounds(), QRect(480, 140, 1440, 900));

  // A video without an id is always sent.
  expectValue(service().open(Json{{"vod_name", "无编号"}}));
  EXPECT_EQ(takeCalls(), kReuseNewVideo);
  EXPECT_EQ(player().videoSwitches(), 2);

  // Closed for good; the next open creates a new player window.
  const int closedId = *windows_.playerWindowId();
  expectValue(service().closeAndStop());
  for (int turn = 0; turn < 100 && windows_.playerWindowId(); ++turn) {
    QCoreApplication::processEvents();
  }
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(windows_.playerWindowId());
  EXPECT_EQ(windows_.windowCount(), 1);

  expectValue(service().open(second));
  ASSERT_TRUE(windows_.playerWindowId());
  EXPECT_NE(*windows_.playerWindowId(), closedId);
  EXPECT_EQ(takeCalls(), kFirstOpen);
}

TEST_F(PlayerWindowOpenTest, AnOpenWhileThePlayerWindowClosesWaitsForItAndOpensANewOne) {
  const Json first{{"vod_id", "42"}};
  // The video the closing window showed, and another one.
  for (const Json& next : {first, Json{{"vod_id", "43"}}}) {
    expectValue(service().open(first));
    const int closing = *windows_.playerWindowId();
    // The user closes the player window; its save takes a while.
    platform::Completion<void> save;
    player().holdSaves = save;
    player().screen().closeWindowFromUi();
    ASSERT_FALSE(playerWindow().isVisible());

    player().calls.clear();
    auto opening = service().open(next);
    // The bounds, the shown id, then the video or the show, which the closing window refuses.
    ASSERT_TRUE(QTest::qWaitFor([&] { return player().calls.size() == 3; }));
    save.complete();
    expectValue(std::move(opening));
    ASSERT_TRUE(windows_.playerWindowId());
    EXPECT_NE(*windows_.playerWindowId(), closing);
    EXPECT_EQ(windows_.windowCount(), 2);
    EXPECT_TRUE(playerWindow().isVisible());
    EXPECT_EQ(player().shownVideo(), next);
    player().screen().closeWindowFromUi();
    ASSERT_TRUE(QTest::qWaitFor([&] { return windows_.windowCount() == 1; }));
  }
}

TEST_F(PlayerWindowOpenTest, AnOpenGivesUpOnAPlayerWindowThatDoesNotFinishClosing) {
  expectValue(service().open(Json{{"vod_id", "42"}}));
  const int closing = *windows_.playerWindowId();
  platform::Completion<void> save;
  player().holdSaves = save;
  player().screen().closeWindowFromUi();

  service().setClosingWindowLimit(std::chrono::milliseconds(100));
  expectFailure<platform::TimeoutError>(service().open(Json{{"vod_id", "43"}}),
                                        "the closing player window did not end");
  EXPECT_EQ(windows_.playerWindowId(), closing);
  EXPECT_EQ(windows_.windowCount(), 2);

  // The close ends late, with nothing waiting for it any more; the next open
  // makes a new window.
  save.complete();
  ASSERT_TRUE(QTest::qWaitFor([&] { return windows_.windowCount() == 1; }));
  expectValue(service().open(Json{{"vod_id", "43"}}));
  ASSERT_TRUE(windows_.playerWindowId());
  EXPECT_NE(*windows_.playerWindowId(), closing);
  EXPECT_TRUE(playerWindow().isVisible());
  EXPECT_EQ(PlayerWindowService::videoId(player().shownVideo()), "43");
}

TEST_F(PlayerWindowOpenTest, HideReleasesTheVideoWhileTheBossKeyKeepsIt) {
  const Json video = Json{{"vod_id", "42"}};
  expectValue(service().open(video));
  takeCalls();

  expectValue(service().hideAndStop());
  EXPECT_FALSE(playerWindow().isVisible());
  expectValue(service().open(video));  // nothing shown any more: sent again
  EXPECT_EQ(takeCalls(), (Calls{"hide_and_stop", "sync_window_bounds", "get_video_id", "set_video",
                                "window_show", "window_focus"}));
  EXPECT_TRUE(playerWindow().isVisible());

  expectValue(service().hideForBossKey());
  EXPECT_FALSE(playerWindow().isVisible());
  EXPECT_TRUE(player().pausedByBossKey());
  expectValue(service().show());
  EXPECT_EQ(takeCalls(), (Calls{"boss_key_hide", "window_show", "window_focus"}));
  EXPECT_TRUE(playerWindow().isVisible());
  EXPECT_FALSE(player().pausedByBossKey());
  EXPECT_EQ(player().shownVideo().dump(), video.dump());

  const int saves = player().playbackSaves;
  expectValue(service().syncCurrentPlayback());
  expectValue(service().syncThemeMode(QStringLiteral("light")));
  expectValue(service().syncFontSettings());
  EXPECT_EQ(player().playbackSaves, saves + 1);
  EXPECT_EQ(player().themeMode, "light");
  EXPECT_EQ(player().fontReloads, 1);
}

TEST_F(PlayerWindowOpenTest, ShellOperationsWithoutAPlayerWindowDoNothing) {
  auto& s = service();
  expectValue(s.show());
  expectValue(s.syncThemeMode(QStringLiteral("dark")));
  expectValue(s.syncFontSettings());
  expectValue(s.syncCurrentPlayback());
  expectValue(s.hideAndStop());
  expectValue(s.hideForBossKey());
  expectValue(s.closeAndStop());
  EXPECT_EQ(windows_.windowCount(), 1);
}

TEST_F(PlayerWindowOpenTest, AFailedCallFailsTheOpenAndKeepsTheWindow) {
  expectValue(service().open(Json{{"vod_id", "1"}}));
  takeCalls();
  player().failNext("window_show", 5);
  expectFailure<platform::StateError>(service().open(Json{{"vod_id", "1"}}), "window_show failed");
  EXPECT_EQ(takeCalls(), (Calls{"sync_window_bounds", "get_video_id", "window_show", "window_show",
                                "window_show", "window_show", "window_show"}));
  // Nothing is undone: the next open finds the same window.
  const int playerId = *windows_.playerWindowId();
  expectValue(service().open(Json{{"vod_id", "1"}}));
  EXPECT_EQ(*windows_.playerWindowId(), playerId);
}

TEST_F(PlayerWindowOpenTest, ConcurrentOpensRunOneAfterAnotherEachWithItsOwnOutcome) {
  // Two opens with no player window yet: one window, the second reuses it.
  auto first = service().open(Json{{"vod_id", "1"}});
  auto second = service().open(Json{{"vod_id", "2"}});
  expectValue(std::move(first));
  expectValue(std::move(second));
  EXPECT_EQ(windows_.windowCount(), 2);
  Calls both = kFirstOpen;
  both.insert(both.end(), kReuseNewVideo.begin(), kReuseNewVideo.end());
  EXPECT_EQ(takeCalls(), both);

  // The first fails; the ones waiting behind it still run their own opens,
  // one at a time, and succeed.
  player().failNext("get_video_id");
  auto failing = service().open(Json{{"vod_id", "3"}});
  auto third = service().open(Json{{"vod_id", "3"}});
  auto fourth = service().open(Json{{"vod_id", "4"}});
  expectFailure<platform::StateError>(std::move(failing), "get_video_id failed");
  expectValue(std::move(third));
  expectValue(std::move(fourth));
  Calls expected = {"sync_window_bounds", "get_video_id"};
  for (int i = 0; i < 2; ++i)
    expected.insert(expected.end(), kReuseNewVideo.begin(), kReuseNewVideo.end());
  EXPECT_EQ(takeCalls(), expected);
  EXPECT_EQ(PlayerWindowService::videoId(player().shownVideo()), "4");
}

}  // namespace
}  // namespace vorn
