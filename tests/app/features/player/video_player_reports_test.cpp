// What the player component does with the engine's reports: resume, the jump
// warning, the completion guard, the auto-play watchdog, volume and rate.
#include <gtest/gtest.h>

#include "app/qstring_printer.h"
#include "app/features/player/player_test_support.h"

namespace vorn {
namespace {

using namespace std::chrono_literals;
using testing::FakeMediaPlayer;
using Op = FakeMediaPlayer::Operation;

qint64 lastSeekMs(const FakeMediaPlayer& player) {
  qint64 last = -1;
  for (const auto& call : player.calls()) {
    if (call.operation == Op::Seek) last = call.argument.toLongLong();
  }
  return last;
}

class VideoPlayerReportsTest : public ::testing::Test, public testing::PlayerEnvironmentFixture {
 public:
  void create(qint64 resume = 0, bool autoPlay = true) {
    VideoPlayerParameters parameters;
    parameters.url = QStringLiteral("https://site.test/play/a");
    parameters.sourceCode = QStringLiteral("src1");
    parameters.autoPlay = autoPlay;
    parameters.resumePositionMs = resume;
    parameters.pauseController = pause;
    parameters.onPositionChanged = [this](qint64 ms) { positions.push_back(ms); };
    parameters.onCompleted = [this] { ++completed; };
    widget = std::make_unique<VideoPlayerWidget>(std::move(parameters), environment);
    settle();
  }
  static void settle() { testing::ManualPlayerClock::settle(); }
  void awaitWithinPause(bool paused) {
    testing::awaitWithin(pause->setPaused(paused));
    settle();
  }
  FakeMediaPlayer& player() { return *players.back(); }

  std::shared_ptr<VideoPlayerPauseController> pause =
      std::make_shared<VideoPlayerPauseController>();
  std::vector<qint64> positions;
  int completed = 0;
  std::unique_ptr<VideoPlayerWidget> widget;
};

TEST_F(VideoPlayerReportsTest, ResumeWaitsForTheDurationThenSeeksAndReportsTheTarget) {
  create(600000);
  player().reportPosition(1s);
  player().reportPosition(2s);
  settle();
  EXPECT_TRUE(positions.empty());
  EXPECT_EQ(player().count(Op::Seek), 0);

  clock->advance(300ms);
  player().reportDuration(1800s);
  settle();
  ASSERT_EQ(player().count(Op::Seek), 1);
  EXPECT_EQ(lastSeekMs(player()), 600000);
  EXPECT_EQ(positions, std::vector<qint64>{600000});
  EXPECT_TRUE(widget->reportState().resumeApplied());
  EXPECT_DOUBLE_EQ(widget->danmakuPosition(), 600.0);
  // The seek's own jump came within 5 s of the report before it.
  EXPECT_EQ(log->with(QStringLiteral("播放器播放位置短时大幅前跳")).size(), 1u);

  player().reportPosition(601s);
  EXPECT_EQ(positions, (std::vector<qint64>{600000, 601000}));
}

TEST_F(VideoPlayerReportsTest, ALaterLargerResumeSeeksWhileASmallOneDoesNothing) {
  create();
  player().reportDuration(1800s);
  auto parameters = widget->parameters();
  parameters.resumePositionMs = 5000;
  widget->setParameters(parameters);
  settle();
  EXPECT_EQ(player().count(Op::Seek), 0);
  parameters.resumePositionMs = 5001;
  widget->setParameters(parameters);
  settle();
  ASSERT_EQ(player().count(Op::Seek), 1);
  EXPECT_EQ(lastSeekMs(player()), 5001);
}

TEST_F(VideoPlayerReportsTest, FailedResumeSeekGivesTheResumeUp) {
  create(90000);
  player().failNext(Op::Seek, QStringLiteral("seek refused"));
  player().reportDuration(1800s);
  settle();
  EXPECT_FALSE(widget->reportState().needsSeekAfterReady());
  EXPECT_TRUE(widget->reportState().resumeRestoreCompleted());
  EXPECT_FALSE(widget->reportState().seekInProgress());
  player().reportPosition(3s);
  EXPECT_EQ(positions, std::vector<qint64>{3000});
}

// A resume point at the end of the media, past it, or within its last 10 s
// (a stored point of a longer media) is not sought: the media plays from its
// start and its positions reach the parent from there.
TEST_F(VideoPlayerReportsTest, AResumePointNearOrPastTheEndPlaysFromTheStart) {
  struct Case {
    qint64 resumeMs;
    bool sought;
  };
  const Case cases[] = {
      {49999, true}, {50000, false}, {60000, false}, {5400000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.resumeMs);
    positions.clear();
    create(c.resumeMs);
    player().reportDuration(60s);
    settle();
    EXPECT_EQ(player().count(Op::Seek), c.sought ? 1 : 0);
    EXPECT_TRUE(widget->reportState().resumeRestoreCompleted());
    EXPECT_EQ(widget->reportState().resumeApplied(), c.sought);
    EXPECT_TRUE(player().state().playing);
    if (c.sought) continue;
    player().reportPosition(1s);
    EXPECT_EQ(positions, std::vector<qint64>{1000});
    EXPECT_EQ(log->with(QStringLiteral("播放器恢复定位超出媒体末尾，从头播放")).size(), 1u);
    log->lines.clear();
  }
}

TEST_F(VideoPlayerReportsTest, JumpWarningNeedsFifteenSecondsForwardWithinFiveSeconds) {
  struct Case {
    std::chrono::milliseconds to;
    std::chrono::milliseconds after;
    bool warned;
  };
  const Case cases[] = {
      {115000ms, 1000ms, true},  {114999ms, 1000ms, false}, {85000ms, 1000ms, false},
      {115000ms, 5000ms, true},  {115000ms, 5001ms, false},
  };
  create();
  for (const Case& each : cases) {
    SCOPED_TRACE(each.to.count());
    player().reportPosition(100s);
    clock->advance(each.after);
    const auto before = log->with(QStringLiteral("播放器播放位置短时大幅前跳")).size();
    player().reportPosition(each.to);
    const auto warnings = log->with(QStringLiteral("播放器播放位置短时大幅前跳"));
    EXPECT_EQ(warnings.size() - before, each.warned ? 1u : 0u);
    if (each.warned) {
      EXPECT_EQ(warnings.back().fields["deltaMs"], each.to.count() - 100000);
      EXPECT_EQ(warnings.back().fields["playing"], true);
    }
    player().reportPosition(0s);
    clock->advance(10s);
  }
}

TEST_F(VideoPlayerReportsTest, CompletionGuard) {
  struct Case {
    const char* name;
    std::function<void(VideoPlayerReportsTest&)> arrange;
    bool reported;
    const char* ignoredFlag;
  };
  const Case cases[] = {
      {"valid", [](VideoPlayerReportsTest& t) { t.player().reportPosition(9s); t.clock->advance(2s); },
       true, nullptr},
      {"cooldown", [](VideoPlayerReportsTest& t) { t.player().reportPosition(9s); t.clock->advance(1999ms); },
       false, "ignoreCooldown"},
      {"no position", [](VideoPlayerReportsTest& t) { t.clock->advance(3s); }, false,
       "ignoreNoValidPosition"},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    completed = 0;
    log->lines.clear();
    create();
    each.arrange(*this);
    player().reportCompleted(true);
    EXPECT_EQ(completed, each.reported ? 1 : 0);
    if (each.ignoredFlag) {
      const auto ignored = log->with(QStringLiteral("播放器播放完成忽略"));
      ASSERT_EQ(ignored.size(), 1u);
      EXPECT_EQ(ignored.front().fields[each.ignoredFlag], true);
    }
  }
}

TEST_F(VideoPlayerReportsTest, CompletionIsReportedOncePerMediaAndLeavingTheEndIsNone) {
  create();
  player().reportPosition(9s);
  clock->advance(3s);
  player().reportCompleted(true);
  // A seek back reports false; coming to the end again reports nothing.
  player().reportCompleted(false);
  player().reportCompleted(true);
  player().reportCompleted(false);
  player().reportCompleted(true);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(log->with(QStringLiteral("播放器播放完成事件")).size(), 1u);
  const auto ignored = log->with(QStringLiteral("播放器播放完成忽略"));
  ASSERT_EQ(ignored.size(), 1u);  // once per media
  EXPECT_EQ(ignored.front().fields["ignoreAlreadyHandled"], true);
}

TEST_F(VideoPlayerReportsTest, CompletionWhileSwitchingIsIgnored) {
  const QString b = QStringLiteral("https://site.test/play/b");
  create();
  player().reportPosition(9s);
  clock->advance(3s);
  parse.hold(b);
  auto parameters = widget->parameters();
  parameters.url = b;
  widget->setParameters(parameters);
  settle();
  player().reportCompleted(true);
  EXPECT_EQ(completed, 0);
  EXPECT_EQ(log->with(QStringLiteral("播放器播放完成忽略")).front().fields["ignoreSwitching"], true);
  parse.release(b);
  settle();
}

TEST_F(VideoPlayerReportsTest, WatchdogPlaysAfter80MsThenEvery250MsAtMostSixTimes) {
  create();
  player().reportPlaying(false);  // the engine did not start
  const int playsAtOpen = player().count(Op::Play);
  for (int attempt = 1; attempt <= 6; ++attempt) {
    player().failNext(Op::Play, QStringLiteral("not yet"));
    const auto wait = attempt == 1 ? 80ms : 250ms;
    clock->advance(wait - 1ms);
    EXPECT_EQ(player().count(Op::Play), playsAtOpen + attempt - 1) << attempt;
    clock->advance(1ms);
    EXPECT_EQ(player().count(Op::Play), playsAtOpen + attempt) << attempt;
  }
  clock->advance(5s);
  EXPECT_EQ(player().count(Op::Play), playsAtOpen + 6);
  EXPECT_EQ(clock->pendingTimers(), 0);
}

TEST_F(VideoPlayerReportsTest, WatchdogEndsAtPlayingTheExternalPauseOrTheViewersChoice) {
  create();
  player().reportPlaying(false);
  const int playsAtOpen = player().count(Op::Play);
  clock->advance(80ms);
  EXPECT_EQ(player().count(Op::Play), playsAtOpen + 1);
  clock->advance(2s);
  EXPECT_EQ(player().count(Op::Play), playsAtOpen + 1);

  widget.reset();
  create();
  player().reportPlaying(false);
  const int plays = player().count(Op::Play);
  awaitWithinPause(true);
  clock->advance(2s);
  EXPECT_EQ(player().count(Op::Play), plays);
  EXPECT_FALSE(player().state().playing);

  // The viewer pauses the media as it starts, before the first retry: the pause stays.
  awaitWithinPause(false);
  widget.reset();
  create();
  ASSERT_TRUE(player().state().playing);
  const int playsBeforePause = player().count(Op::Play);
  widget->handleManualPlayPause();
  settle();
  ASSERT_FALSE(player().state().playing);
  clock->advance(2s);
  EXPECT_EQ(player().count(Op::Play), playsBeforePause);
  EXPECT_FALSE(player().state().playing);
}

TEST_F(VideoPlayerReportsTest, MediaOpenedUnderTheExternalPauseStartsOnlyWhenItIsLifted) {
  awaitWithinPause(true);  // attaching to a paused switch pauses at once
  create(90000);
  EXPECT_FALSE(player().state().playing);
  player().reportDuration(1800s);
  settle();
  EXPECT_EQ(lastSeekMs(player()), 90000);
  clock->advance(2s);  // the watchdog stands down too
  EXPECT_FALSE(player().state().playing);
  awaitWithinPause(false);
  EXPECT_TRUE(player().state().playing);
}

TEST_F(VideoPlayerReportsTest, LiftingThePauseKeepsAUsersPause) {
  create();
  widget->handleManualPlayPause();  // the user pauses
  settle();
  EXPECT_FALSE(player().state().playing);
  awaitWithinPause(true);
  awaitWithinPause(false);
  EXPECT_FALSE(player().state().playing);
  widget->handleManualPlayPause();
  settle();
  EXPECT_TRUE(player().state().playing);
}

TEST_F(VideoPlayerReportsTest, VolumeIsKeptOnlyOnARealChangeAndRateIsShown) {
  create();
  player().reportVolume(100.0005);
  EXPECT_DOUBLE_EQ(widget->state()._volume, 100.0);
  player().reportVolume(40);
  EXPECT_DOUBLE_EQ(widget->state()._volume, 40.0);
  player().reportVolume(140);
  EXPECT_DOUBLE_EQ(widget->state()._volume, 100.0);
  player().reportRate(1.5);
  EXPECT_DOUBLE_EQ(widget->state()._rate, 1.5);
}

}  // namespace
}  // namespace vorn
