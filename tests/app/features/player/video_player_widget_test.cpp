// The player component on fake engine players with a hand-moved clock: how
// requests are accepted, queued, dropped and performed, how failures show and
// retry, and what disposal leaves behind.
#include <gtest/gtest.h>

#include "app/qstring_printer.h"
#include "app/features/player/player_test_support.h"

namespace vorn {
namespace {

using namespace std::chrono_literals;
using testing::FakeMediaPlayer;
using Op = FakeMediaPlayer::Operation;
using testing::awaitWithin;

const QString kInitFailed = QStringLiteral("播放器初始化失败，请稍后重试");
const QString kPlaybackFailed = QStringLiteral("播放失败，请稍后重试");

QString episode(const QString& name) { return QStringLiteral("https://site.test/play/") + name; }
QString stream(const QString& name) { return QStringLiteral("https://cdn.test/") + name; }

QStringList opened(const FakeMediaPlayer& player) {
  QStringList addresses;
  for (const auto& call : player.calls()) {
    if (call.operation == Op::Open) addresses << call.argument.toString();
  }
  return addresses;
}

class VideoPlayerWidgetTest : public ::testing::Test, public testing::PlayerEnvironmentFixture {
 protected:
  VideoPlayerParameters parametersFor(const QString& name, qint64 resume = 0) {
    VideoPlayerParameters parameters;
    parameters.url = episode(name);
    parameters.sourceCode = QStringLiteral("src1");
    parameters.autoPlay = true;
    parameters.resumePositionMs = resume;
    parameters.onPlaybackError = [this](const QString& message) { errors.push_back(message); };
    parameters.onMediaReady = [this] { ++ready; };
    parameters.onPositionChanged = [this](qint64 ms) { positions.push_back(ms); };
    parameters.onCompleted = [this] { ++completed; };
    return parameters;
  }

  void create(VideoPlayerParameters parameters) {
    widget = std::make_unique<VideoPlayerWidget>(std::move(parameters), environment);
    settle();
  }
  void change(VideoPlayerParameters parameters) {
    widget->setParameters(std::move(parameters));
    settle();
  }
  static void settle() { testing::ManualPlayerClock::settle(); }
  FakeMediaPlayer& player() { return *players.back(); }
  void dispose() {
    widget.reset();
    settle();
  }

  std::vector<QString> errors;
  int ready = 0;
  std::vector<qint64> positions;
  int completed = 0;
  std::unique_ptr<VideoPlayerWidget> widget;
};

TEST_F(VideoPlayerWidgetTest, OpensTheFirstMediaWithTheWindowsPlayerConfiguration) {
  create(parametersFor(QStringLiteral("a")));
  ASSERT_EQ(players.size(), 1u);
  EXPECT_EQ(configurations.front().videoOutput, QStringLiteral("gpu"));
  EXPECT_EQ(configurations.front().bufferBytes, 67108864);
  EXPECT_EQ(opened(player()), QStringList{stream(QStringLiteral("a"))});
  EXPECT_TRUE(player().state().playing);
  EXPECT_EQ(ready, 1);
  EXPECT_EQ(widget->playbackOverlay(), (PlaybackOverlayState{true, false, {}}));
  EXPECT_TRUE(widget->switchState().readyForEvents());
  EXPECT_FALSE(widget->switchState().isSwitching());
}

TEST_F(VideoPlayerWidgetTest, OnlyTheNewestOfQuicklyQueuedRequestsIsPerformed) {
  environment.createPlayer = [this, inner = environment.createPlayer](
                                 platform::MediaPlayerConfiguration configuration) {
    auto created = inner(std::move(configuration));  // the fake is made at once
    players.back()->holdNext(Op::Open);
    return created;
  };
  create(parametersFor(QStringLiteral("a")));  // a is opening
  change(parametersFor(QStringLiteral("b")));  // waits behind a
  change(parametersFor(QStringLiteral("c")));  // supersedes b before it starts
  player().proceed(Op::Open);
  settle();

  EXPECT_EQ(opened(player()), (QStringList{stream(QStringLiteral("a")), stream(QStringLiteral("c"))}));
  EXPECT_EQ(parse.calls, (std::vector<QString>{episode(QStringLiteral("a")), episode(QStringLiteral("c"))}));
  const auto superseded = log->with(QStringLiteral("播放器媒体请求排队取消"));
  ASSERT_EQ(superseded.size(), 1u);
  EXPECT_EQ(superseded.front().fields["reason"], "superseded");
  EXPECT_EQ(superseded.front().fields["requestGeneration"], 2);
  EXPECT_EQ(superseded.front().fields["currentRequestGeneration"], 3);
  // a was no longer the newest when its open ended: only c is reported ready.
  EXPECT_EQ(ready, 1);
  EXPECT_TRUE(player().state().playing);
}

TEST_F(VideoPlayerWidgetTest, DuplicateRequestsAreDroppedAndForcedOnesPerformed) {
  create(parametersFor(QStringLiteral("a")));
  auto same = parametersFor(QStringLiteral("a"));
  same.resumePositionMs = 3000;  // a small resume change alone does nothing
  change(same);
  auto emptyHeaders = same;
  emptyHeaders.headers = MediaHeaders{};  // a change, but the same signature
  change(emptyHeaders);
  EXPECT_EQ(opened(player()).size(), 1);
  const auto dropped = log->with(QStringLiteral("播放器媒体请求去重"));
  ASSERT_EQ(dropped.size(), 1u);
  EXPECT_EQ(dropped.front().fields["mediaReadyForEvents"], true);

  awaitWithin(widget->retry());
  settle();
  EXPECT_EQ(opened(player()).size(), 2);
  EXPECT_EQ(log->with(QStringLiteral("播放器媒体请求接受")).back().fields["force"], true);
}

TEST_F(VideoPlayerWidgetTest, SignaturesIgnoreHeaderOrderAndTreatNoneAsEmpty) {
  const auto signature = [](std::optional<MediaHeaders> headers) {
    return VideoPlayerWidget::_mediaSignature(QStringLiteral("s"), QStringLiteral("u"), headers);
  };
  EXPECT_EQ(signature(std::nullopt), QStringLiteral("s|u|"));
  EXPECT_EQ(signature(MediaHeaders{}), QStringLiteral("s|u|"));
  EXPECT_EQ(signature(MediaHeaders{{"b", "2"}, {"a", "1"}}), QStringLiteral("s|u|a=1&b=2"));
  EXPECT_TRUE(VideoPlayerWidget::_headersEqual(std::nullopt, std::nullopt));
  EXPECT_FALSE(VideoPlayerWidget::_headersEqual(std::nullopt, MediaHeaders{}));
}

TEST_F(VideoPlayerWidgetTest, RequestHeadersMergeArgumentThenResolvedThenLiveFlag) {
  vorn::Json reply = vorn::Json::object();
  reply["url"] = stream(QStringLiteral("live")).toStdString();
  reply["headers"] = {{"Referer", "https://resolved.test/"}, {"X-Is-Live", "0"}, {"X-Count", 7}};
  parse.answer(episode(QStringLiteral("live")), reply);
  auto parameters = parametersFor(QStringLiteral("live"));
  parameters.headers = MediaHeaders{{"Referer", "https://given.test/"}, {"User-Agent", "ua"}};
  parameters.isLive = true;
  create(parameters);
  ASSERT_TRUE(player().openedMedia());
  const MediaHeaders expected{{"Referer", "https://resolved.test/"},
                              {"User-Agent", "ua"},
                              {"X-Count", "7"},
                              {"X-Is-Live", "1"}};
  EXPECT_EQ(player().openedMedia()->headers, expected);
}

TEST_F(VideoPlayerWidgetTest, OfflineAndLocalAddressesOpenWithoutTheService) {
  struct Case {
    QString source;
    QString url;
    bool resolved;
  };
  const Case cases[] = {
      {QStringLiteral("OFFLINE"), QStringLiteral("/media/clip.mp4"), false},
      {QStringLiteral("src1"), QStringLiteral("file:///media/clip.mp4"), false},
      {QStringLiteral("src1"), QStringLiteral("C:\\media\\clip.mp4"), false},
      {QStringLiteral("src1"), QStringLiteral("F:\\media\\clip.mp4"), true},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.url.toStdString());
    EXPECT_EQ(VideoPlayerService::isLocalFile(each.url),
              !each.resolved && each.source != QStringLiteral("OFFLINE"));
    parse.calls.clear();
    auto service = environment.playerService;
    const ResolvedVideoUrl result = awaitWithin(service->resolveVideoUrl(each.source, each.url));
    EXPECT_EQ(parse.calls.size(), each.resolved ? 1u : 0u);
    if (!each.resolved) {
      EXPECT_EQ(result.url, each.url);
    }
  }
}

struct FailureCase {
  const char* name;
  std::function<void(VideoPlayerWidgetTest&)> arrange;
  QString message;
  bool opens;  // whether an open reached the engine
  // A creation that fails before the first request is tried once more by it.
  std::size_t errorCount = 1;
  // The scripted failure is used up: the retry button plays.
  bool retryPlays = true;
};

class VideoPlayerFailureTest : public VideoPlayerWidgetTest,
                               public ::testing::WithParamInterface<int> {};

std::vector<FailureCase> failureCases() {
  const QString a = episode(QStringLiteral("a"));
  const auto answer = [a](vorn::Json reply) {
    return [a, reply](VideoPlayerWidgetTest& test) { test.parse.answer(a, reply); };
  };
  return {
      {"creation", [](VideoPlayerWidgetTest& test) { test.failCreations = 2; }, kInitFailed, false,
       2},
      {"hardware decode not a bool",
       [](VideoPlayerWidgetTest& test) { test.hardwareDecode = "yes"; }, kInitFailed, false, 2,
       false},
      {"not retryable",
       [a](VideoPlayerWidgetTest& test) { test.parse.fail(a, VideoParseException::notPermitted()); },
       QStringLiteral("当前账号无权播放该视频"), false},
      {"empty address", answer({{"url", ""}}), kPlaybackFailed, false},
      {"file address from the service", answer({{"url", "file:///etc/passwd"}}), kPlaybackFailed, false},
      {"other scheme from the service", answer({{"url", "rtmp://cdn.test/a"}}), kPlaybackFailed, false},
      {"header with a line break",
       answer({{"url", "https://cdn.test/a"}, {"headers", {{"X-Evil", "a\r\nHost: b"}}}}),
       kPlaybackFailed, false},
      {"open fails",
       [](VideoPlayerWidgetTest& test) {
         test.environment.createPlayer = [&test, inner = test.environment.createPlayer](
                                             platform::MediaPlayerConfiguration c) {
           auto player = inner(std::move(c));  // the fake is made at once
           test.players.back()->failNext(Op::Open, QStringLiteral("loading failed"));
           return player;
         };
       },
       kPlaybackFailed, true},
  };
}

TEST_P(VideoPlayerFailureTest, ShowsTheFailureAndDoesNotRetryByItself) {
  const FailureCase failure = failureCases()[GetParam()];
  SCOPED_TRACE(failure.name);
  failure.arrange(*this);
  create(parametersFor(QStringLiteral("a")));
  EXPECT_EQ(errors, std::vector<QString>(failure.errorCount, failure.message));
  EXPECT_EQ(widget->playbackOverlay(), (PlaybackOverlayState{false, true, failure.message}));
  EXPECT_EQ(ready, 0);
  if (!players.empty()) {
    EXPECT_EQ(opened(player()).size(), failure.opens ? 1 : 0);
  }
  const std::size_t parses = parse.calls.size();
  clock->advance(10s);
  EXPECT_EQ(parse.calls.size(), parses);
  EXPECT_EQ(errors.size(), failure.errorCount);

  // The retry button starts over.
  awaitWithin(widget->retry());
  settle();
  EXPECT_FALSE(widget->switchState().isSwitching());
  EXPECT_EQ(widget->playbackOverlay().isReady, failure.retryPlays);
  EXPECT_EQ(ready, failure.retryPlays ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Causes, VideoPlayerFailureTest,
                         ::testing::Range(0, static_cast<int>(failureCases().size())));

TEST_F(VideoPlayerWidgetTest, AStreamThatBreaksAfterOpeningShowsTheFailureAndRetries) {
  create(parametersFor(QStringLiteral("a")));
  player().reportPosition(42s);
  settle();
  ASSERT_EQ(widget->playbackOverlay(), (PlaybackOverlayState{true, false, {}}));
  player().reportError(QStringLiteral("media playback failed: connection reset"));
  settle();
  EXPECT_EQ(widget->playbackOverlay(), (PlaybackOverlayState{false, true, kPlaybackFailed}));
  EXPECT_EQ(errors, std::vector<QString>{kPlaybackFailed});
  EXPECT_EQ(log->with(QStringLiteral("播放器播放中断")).size(), 1u);

  // The retry button opens the media again, at the position it broke at,
  // also when a first retry fails.
  parse.fail(episode(QStringLiteral("a")), VideoParseException::noReply());
  awaitWithin(widget->retry());
  settle();
  ASSERT_TRUE(widget->playbackOverlay().hasError);
  awaitWithin(widget->retry());
  settle();
  EXPECT_EQ(widget->playbackOverlay(), (PlaybackOverlayState{true, false, {}}));
  EXPECT_EQ(opened(player()).size(), 2);
  EXPECT_EQ(widget->reportState().resumeTargetMs(), 42000);
}

TEST_F(VideoPlayerWidgetTest, CreationFailureIsRecoveredByTheRetryButton) {
  failCreations = 2;  // at creation, and the first request's own try
  create(parametersFor(QStringLiteral("a")));
  EXPECT_TRUE(players.empty());
  EXPECT_EQ(log->with(QStringLiteral("播放器初始化失败")).size(), 2u);
  awaitWithin(widget->retry());
  settle();
  ASSERT_EQ(players.size(), 1u);
  EXPECT_EQ(opened(player()), QStringList{stream(QStringLiteral("a"))});
  EXPECT_EQ(widget->playbackOverlay(), (PlaybackOverlayState{true, false, {}}));
  // The failed creations are reported to the window once.
  auto queue = environment.releaseQueue;
  EXPECT_EQ(testing::failureOf(queue->waitForDesktopVideoPlayersDisposed()), "engine refused");
  EXPECT_EQ(testing::failureOf(queue->waitForDesktopVideoPlayersDisposed()), "<no failure>");
}

TEST_F(VideoPlayerWidgetTest, RetryableFailureRetriesAfterTwoThenFourSecondsThenStays) {
  const QString b = episode(QStringLiteral("b"));
  create(parametersFor(QStringLiteral("a")));
  player().reportPosition(42s);
  parse.fail(b, VideoParseException::serviceFailed(), 3);
  change(parametersFor(QStringLiteral("b")));
  const QString message = QStringLiteral("解析服务暂时失败，请稍后重试");
  EXPECT_EQ(errors, std::vector<QString>{message});

  const auto parsesOfB = [&] { return std::count(parse.calls.begin(), parse.calls.end(), b); };
  clock->advance(1999ms);
  EXPECT_EQ(parsesOfB(), 1);
  // The panel keeps its text while the retry loads.
  clock->advance(1ms);
  EXPECT_EQ(parsesOfB(), 2);
  clock->advance(3999ms);
  EXPECT_EQ(parsesOfB(), 2);
  clock->advance(1ms);
  EXPECT_EQ(parsesOfB(), 3);
  clock->advance(60s);
  EXPECT_EQ(parsesOfB(), 3);
  EXPECT_EQ(widget->playbackOverlay(), (PlaybackOverlayState{false, true, message}));
  EXPECT_EQ(errors.size(), 3u);

  // A manual retry resets the count; the retry resumes where the old media was.
  awaitWithin(widget->retry());
  settle();
  EXPECT_EQ(opened(player()).back(), stream(QStringLiteral("b")));
}

// The old media plays on under a failed switch: its reports are not the
// requested media's, and the retry resumes where the request asked.
TEST_F(VideoPlayerWidgetTest, TheMediaPlayingOnUnderAFailedSwitchReportsNothing) {
  const QString b = episode(QStringLiteral("b"));
  create(parametersFor(QStringLiteral("a")));
  player().reportPosition(40s);
  ASSERT_EQ(positions, std::vector<qint64>{40000});
  std::vector<qint64> durationsOfB;
  auto parametersOfB = parametersFor(QStringLiteral("b"), 9000);
  parametersOfB.onDurationChanged = [&](qint64 ms) { durationsOfB.push_back(ms); };
  parse.hold(b);
  change(parametersOfB);
  player().reportPosition(42s);  // while b resolves
  parse.fail(b, VideoParseException::noReply());
  parse.release(b);
  settle();
  ASSERT_EQ(errors.size(), 1u);
  player().reportDuration(1200s);
  player().reportPosition(43s);
  player().reportCompleted(true);
  settle();
  EXPECT_EQ(positions, std::vector<qint64>{40000});
  EXPECT_TRUE(durationsOfB.empty());
  EXPECT_EQ(completed, 0);

  clock->advance(2s);
  EXPECT_EQ(opened(player()).back(), stream(QStringLiteral("b")));
  EXPECT_EQ(widget->reportState().resumeTargetMs(), 9000);
  player().reportDuration(600s);
  settle();
  EXPECT_EQ(durationsOfB, std::vector<qint64>{600000});
  EXPECT_EQ(positions.back(), 9000);
}

// After a failed switch, the media it left is requested again. Still loaded
// (the address of the new one did not resolve): taken up as it plays, without
// a reload, and its reports go to the new request. Stopped (the new one did
// not open): opened again where it was left.
TEST_F(VideoPlayerWidgetTest, TheMediaLeftByAFailedSwitchRequestedAgain) {
  const QString b = episode(QStringLiteral("b"));
  for (const bool resolves : {false, true}) {
    SCOPED_TRACE(resolves ? "b resolves and does not open" : "b does not resolve");
    errors.clear();
    positions.clear();
    ready = 0;
    create(parametersFor(QStringLiteral("a")));
    player().reportDuration(1200s);
    player().reportPosition(40s);
    if (resolves) {
      player().failNext(Op::Open, QStringLiteral("no such stream"));
    } else {
      parse.fail(b, VideoParseException::noReply());
    }
    change(parametersFor(QStringLiteral("b")));
    ASSERT_EQ(errors.size(), 1u);
    player().reportPosition(45s);
    const int opens = player().count(Op::Open);

    std::vector<qint64> durations;
    auto again = parametersFor(QStringLiteral("a"));
    again.onDurationChanged = [&](qint64 ms) { durations.push_back(ms); };
    change(again);
    EXPECT_EQ(widget->playbackOverlay(), (PlaybackOverlayState{true, false, {}}));
    EXPECT_EQ(ready, 2);
    EXPECT_TRUE(widget->switchState().readyForEvents());
    if (resolves) {
      EXPECT_EQ(opened(player()).back(), stream(QStringLiteral("a")));
      player().reportDuration(1200s);
      settle();
      EXPECT_EQ(positions.back(), 40000);
    } else {
      EXPECT_EQ(player().count(Op::Open), opens);
      EXPECT_EQ(durations, std::vector<qint64>{1200000});
      player().reportPosition(46s);
      settle();
      EXPECT_EQ(positions.back(), 46000);
    }
    player().reportPosition(50s);
    settle();
    EXPECT_EQ(positions.back(), 50000);
    dispose();
  }
}

TEST_F(VideoPlayerWidgetTest, FailingPauseOrStopOfTheOldMediaDoesNotStopTheSwitch) {
  for (const Op failing : {Op::Pause, Op::Stop}) {
    create(parametersFor(QStringLiteral("a")));
    const int stops = player().count(Op::Stop);
    player().failNext(failing, QStringLiteral("engine busy"));
    change(parametersFor(QStringLiteral("b")));
    EXPECT_EQ(opened(player()).back(), stream(QStringLiteral("b")));
    EXPECT_TRUE(errors.empty());
    // A failed pause skips the stop.
    EXPECT_EQ(player().count(Op::Stop) - stops, failing == Op::Pause ? 0 : 1);
    dispose();
  }
}

TEST_F(VideoPlayerWidgetTest, DisposedWhileCreatingReleasesTheNewPlayerThroughTheQueue) {
  platform::Completion<void> readable;
  environment.readHardwareDecode = [readable]() -> QCoro::Task<bool> {
    co_await readable;
    co_return true;
  };
  create(parametersFor(QStringLiteral("a")));
  ASSERT_EQ(players.size(), 1u);
  auto queue = environment.releaseQueue;
  bool idle = false;
  auto waiting = [](std::shared_ptr<PlayerReleaseQueue> q, bool* flag) -> QCoro::Task<void> {
    co_await q->waitForDesktopVideoPlayersDisposed();
    *flag = true;
  }(queue, &idle);
  dispose();
  EXPECT_FALSE(idle);
  readable.complete();
  settle();
  EXPECT_TRUE(idle);
  EXPECT_EQ(player().operations(), (QList<Op>{Op::Pause, Op::Stop, Op::Release}));
  EXPECT_TRUE(errors.empty());
}

TEST_F(VideoPlayerWidgetTest, DisposedWhileSwitchingTouchesTheEngineNoMore) {
  const QString a = episode(QStringLiteral("a"));
  parse.hold(a);
  create(parametersFor(QStringLiteral("a")));
  dispose();
  parse.release(a);
  settle();
  EXPECT_EQ(player().operations(), (QList<Op>{Op::Pause, Op::Stop, Op::Release}));
  EXPECT_TRUE(log->with(QStringLiteral("播放器媒体准备失败")).empty());
}

// The switch stops the old media after pausing it; a widget destroyed while the pause runs must
// not be touched when the pause ends (AddressSanitizer sees it).
TEST_F(VideoPlayerWidgetTest, DestroyedWhileTheOldMediaPausesTheSwitchEnds) {
  environment.createPlayer = [this, inner = environment.createPlayer](
                                 platform::MediaPlayerConfiguration configuration) {
    auto created = inner(std::move(configuration));  // the fake is made at once
    players.back()->holdNext(Op::Pause);
    return created;
  };
  create(parametersFor(QStringLiteral("a")));
  ASSERT_EQ(player().count(Op::Pause), 1);
  dispose();
  player().proceed(Op::Pause);
  settle();
  EXPECT_EQ(player().count(Op::Open), 0);
  EXPECT_EQ(player().count(Op::Release), 1);
}

TEST_F(VideoPlayerWidgetTest, HeldOperationDelaysTheRelease) {
  environment.createPlayer = [this, inner = environment.createPlayer](
                                 platform::MediaPlayerConfiguration configuration) {
    auto created = inner(std::move(configuration));  // the fake is made at once
    players.back()->holdNext(Op::Open);
    return created;
  };
  create(parametersFor(QStringLiteral("a")));
  ASSERT_EQ(player().count(Op::Open), 1);
  dispose();
  EXPECT_EQ(player().count(Op::Release), 0);
  player().proceed(Op::Open);
  settle();
  EXPECT_EQ(player().operations(),
            (QList<Op>{Op::Pause, Op::Stop, Op::Open, Op::Pause, Op::Stop, Op::Release}));
}

}  // namespace
}  // namespace vorn
