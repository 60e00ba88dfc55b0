// The window's release queue of engine players and the external pause switch.
#include <gtest/gtest.h>

#include "app/qstring_printer.h"
#include "app/features/player/player_test_support.h"

namespace vorn {
namespace {

using namespace std::chrono_literals;
using testing::awaitWithin;
using testing::failureOf;
using testing::FakeMediaPlayer;
using Op = FakeMediaPlayer::Operation;

void settle() { testing::ManualPlayerClock::settle(); }

class PlayerReleaseQueueTest : public ::testing::Test {
 protected:
  std::shared_ptr<testing::RecordingPlayerLog> log = std::make_shared<testing::RecordingPlayerLog>();
  PlayerReleaseQueue queue{log};
};

TEST_F(PlayerReleaseQueueTest, ReleasesOneAfterAnotherInQueueOrder) {
  auto first = std::make_shared<FakeMediaPlayer>();
  auto second = std::make_shared<FakeMediaPlayer>();
  std::vector<QString> order;
  QObject::connect(first.get(), &FakeMediaPlayer::released, [&] { order.push_back("first"); });
  QObject::connect(second.get(), &FakeMediaPlayer::released, [&] { order.push_back("second"); });
  first->holdNext(Op::Release);
  queue.disposePlayer(first);
  queue.disposePlayer(second);
  settle();
  EXPECT_EQ(second->count(Op::Pause), 0);  // waits for the first release to end
  first->proceed(Op::Release);
  awaitWithin(queue.waitForDesktopVideoPlayersDisposed());
  EXPECT_EQ(second->operations(), (QList<Op>{Op::Pause, Op::Stop, Op::Release}));
  EXPECT_EQ(order, (std::vector<QString>{"first", "second"}));
}

TEST_F(PlayerReleaseQueueTest, FailingStepLetsTheOthersRunAndIsReportedOnce) {
  auto player = std::make_shared<FakeMediaPlayer>();
  player->failNext(Op::Pause, QStringLiteral("pause refused"));
  queue.disposePlayer(player);
  EXPECT_EQ(failureOf(queue.waitForDesktopVideoPlayersDisposed()), "pause refused");
  EXPECT_EQ(player->operations(), (QList<Op>{Op::Pause, Op::Stop, Op::Release}));
  EXPECT_EQ(failureOf(queue.waitForDesktopVideoPlayersDisposed()), "<no failure>");
  const auto lines = log->with(QStringLiteral("播放器暂停失败"));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines.front().level, DiagnosticLevel::error);
  EXPECT_TRUE(lines.front().fields.contains("playerHash"));
}

TEST_F(PlayerReleaseQueueTest, AFailedLogWriteDoesNotStopTheRelease) {
  log->failWrites = true;
  auto player = std::make_shared<FakeMediaPlayer>();
  player->failNext(Op::Stop, QStringLiteral("stop refused"));
  queue.disposePlayer(player);
  EXPECT_EQ(failureOf(queue.waitForDesktopVideoPlayersDisposed()), "stop refused");
  EXPECT_TRUE(player->isReleased());
}

TEST_F(PlayerReleaseQueueTest, CreationFailuresComeBeforeReleaseFailures) {
  auto player = std::make_shared<FakeMediaPlayer>();
  player->failNext(Op::Release, QStringLiteral("release refused"));
  queue.disposePlayer(player);
  queue.addInitializationError(std::make_exception_ptr(platform::Error("creation refused")));
  EXPECT_EQ(failureOf(queue.waitForDesktopVideoPlayersDisposed()), "creation refused");
  EXPECT_EQ(failureOf(queue.waitForDesktopVideoPlayersDisposed()), "<no failure>");
}

TEST_F(PlayerReleaseQueueTest, ACreationWaitsForEarlierReleases) {
  testing::PlayerEnvironmentFixture window;
  auto busy = std::make_shared<FakeMediaPlayer>();
  busy->holdNext(Op::Release);
  window.environment.releaseQueue->disposePlayer(busy);
  settle();
  VideoPlayerParameters parameters;
  parameters.url = QStringLiteral("https://site.test/play/a");
  parameters.sourceCode = QStringLiteral("src1");
  parameters.autoPlay = true;
  VideoPlayerWidget widget(parameters, window.environment);
  settle();
  EXPECT_TRUE(window.players.empty());
  EXPECT_EQ(widget.playbackOverlay(), PlaybackOverlayState{});  // loading
  busy->proceed(Op::Release);
  settle();
  ASSERT_EQ(window.players.size(), 1u);
  EXPECT_EQ(window.players.front()->count(Op::Open), 1);
}

// The external pause switch, driven by a recording handler.
TEST(VideoPlayerPauseControllerTest, PauseAndReleaseFollowWhatWasPlaying) {
  struct Case {
    const char* name;
    std::function<void(VideoPlayerPauseController&)> before;
    std::vector<bool> calls;  // setPaused calls after `before`
    std::vector<bool> handled;
    bool resumeAfterPauseWhilePaused;
  };
  const Case cases[] = {
      {"playing, pause then release", [](auto& c) { c.updatePlaying(true); }, {true, false},
       {true, false}, true},
      {"user had paused", [](auto& c) { c.updatePlaying(false); }, {true, false}, {true, false},
       false},
      {"same value twice", [](auto& c) { c.updatePlaying(true); }, {true, true}, {true}, true},
      {"release while not paused", [](auto&) {}, {false}, {}, false},
      {"intent while paused", [](auto& c) { c.updatePlaying(false); }, {true}, {true}, false},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    VideoPlayerPauseController controller;
    std::vector<bool> handled;
    std::optional<bool> resumeSeen;
    auto handler = std::make_shared<VideoPlayerPauseController::Handler>(
        [&](bool paused) -> QCoro::Task<void> {
          handled.push_back(paused);
          if (paused) resumeSeen = controller.resumeAfterPause();
          co_return;
        });
    controller.attach(handler);
    each.before(controller);
    for (bool paused : each.calls) awaitWithin(controller.setPaused(paused));
    EXPECT_EQ(handled, each.handled);
    if (resumeSeen) {
      EXPECT_EQ(*resumeSeen, each.resumeAfterPauseWhilePaused);
    }
    if (!controller.isPaused()) {
      EXPECT_FALSE(controller.resumeAfterPause());
    }
  }
}

TEST(VideoPlayerPauseControllerTest, ReportsWhilePausedAreIgnoredAndIntentIsKept) {
  VideoPlayerPauseController controller;
  controller.updatePlaying(true);
  awaitWithin(controller.setPaused(true));
  controller.updatePlaying(false);  // the pause's own report
  EXPECT_TRUE(controller.resumeAfterPause());
  controller.updatePlaybackIntent(false);  // a new media without auto-play
  EXPECT_FALSE(controller.resumeAfterPause());
  controller.updatePlaybackIntent(true);
  EXPECT_TRUE(controller.resumeAfterPause());
}

TEST(VideoPlayerPauseControllerTest, AttachingToAPausedControllerPausesAtOnceAndDetachIsByIdentity) {
  VideoPlayerPauseController controller;
  awaitWithin(controller.setPaused(true));
  std::vector<bool> handled;
  auto handler = std::make_shared<VideoPlayerPauseController::Handler>(
      [&](bool paused) -> QCoro::Task<void> {
        handled.push_back(paused);
        co_return;
      });
  auto other = std::make_shared<VideoPlayerPauseController::Handler>(*handler);
  controller.attach(handler);
  EXPECT_EQ(handled, std::vector<bool>{true});
  controller.detach(other);  // not the attached one
  awaitWithin(controller.setPaused(false));
  EXPECT_EQ(handled, (std::vector<bool>{true, false}));
}

TEST(VideoPlayerPauseControllerTest, AFailingHandlerFailsSetPausedAndKeepsTheResumeFlag) {
  VideoPlayerPauseController controller;
  controller.updatePlaying(true);
  auto handler = std::make_shared<VideoPlayerPauseController::Handler>(
      [](bool paused) -> QCoro::Task<void> {
        if (!paused) throw platform::Error("window gone");
        co_return;
      });
  controller.attach(handler);
  awaitWithin(controller.setPaused(true));
  EXPECT_EQ(failureOf(controller.setPaused(false)), "window gone");
  EXPECT_TRUE(controller.resumeAfterPause());
}

}  // namespace
}  // namespace vorn
