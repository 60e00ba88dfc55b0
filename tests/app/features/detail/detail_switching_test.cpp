#include "app/features/detail/detail_test_support.h"
#include "support/wait_limit.h"

namespace vorn::testing {
namespace {

class DetailSwitchingTest : public DetailScreenTest {
 public:
  DetailScreen& openAt(Json video) {
    video["vod_id"] = ++videoId;
    return openLoaded(std::move(video));
  }
  PlaybackMemoryService::LastPlayed lastPlayed(const AuthSession& who) {
    return valueOf(mainMemory().getLastPlayedInfo(QString::number(videoId), who));
  }
  QString lastReason(const QString& message) {
    const QStringList lines = detailLog(message);
    return lines.isEmpty() ? QString()
                           : QString::fromStdString(fieldsOf(lines.back()).value("reason", ""));
  }

  qint64 videoId = 9000;
};

TEST_F(DetailSwitchingTest, ASourceWithFewerEpisodesTakesItsLastFromTheFirstRange) {
  disableAutoPlay();
  const AuthSession alice = signInAs(QStringLiteral("alice"));
  serveDetail(Json::array({sourceWith("A", 80), sourceWith("B", 40)}));
  DetailScreen& screen = openAt({{"episodeIndex", 75}, {"positionMs", 90000}});
  ASSERT_EQ(screen.state().currentEpisodeIndex, 75);
  ASSERT_EQ(screen.state().episodePage, 1);
  run(screen.switchSource(1));
  EXPECT_EQ(screen.state().currentSourceIndex, 1);
  EXPECT_EQ(screen.state().currentEpisodeIndex, 39);
  EXPECT_EQ(screen.state().episodes.size(), 40u);
  EXPECT_EQ(screen.state().resumePositionMs, 0);
  EXPECT_EQ(screen.state().currentPositionMs, 0);
  EXPECT_EQ(screen.state().episodePage, 0);
  EXPECT_EQ(lastPlayed(alice).sourceIndex, 1);
  EXPECT_EQ(lastPlayed(alice).episodeIndex, 39);
}

TEST_F(DetailSwitchingTest, TheIndexThatStaysKeepsItsPositionUnderTheNewSource) {
  disableAutoPlay();
  const AuthSession alice = signInAs(QStringLiteral("alice"));
  serveDetail(Json::array({sourceWith("A", 3), sourceWith("B", 3)}));
  DetailScreen& screen = openAt({{"episodeIndex", 1}, {"positionMs", 120000}});
  run(screen.switchSource(1));
  EXPECT_EQ(screen.state().currentEpisodeIndex, 1);
  EXPECT_EQ(screen.state().resumePositionMs, 120000);
  EXPECT_EQ(screen.state().currentPositionMs, 120000);
  EXPECT_EQ(storedPosition(alice, videoId, 1, 1), Json(120000));
  EXPECT_EQ(lastPlayed(alice).sourceIndex, 1);
  // The current source again: nothing changes, but the generation moves.
  const int generation = screen.state().sourceSwitchGeneration;
  run(screen.switchSource(1));
  EXPECT_EQ(screen.state().sourceSwitchGeneration, generation + 1);
  EXPECT_EQ(screen.state().currentSourceIndex, 1);
}

// Paused at 0:53 of the third episode, the viewer signs out and in again (the owner changes
// twice under the page): the next source still starts where the player is.
TEST_F(DetailSwitchingTest, AfterTheSessionChangedASwitchGoesOnFromThePlayersPosition) {
  const AuthSession alice = signInAs(QStringLiteral("alice"));
  serveDetail(Json::array({sourceWith("A", 5), sourceWith("B", 5, "login")}));
  DetailScreen& screen = openAt({{"episodeIndex", 2}});
  ASSERT_TRUE(waitPlayerReady(screen));
  reportPosition(screen, 53000);

  signOut();
  signInWith(catalogue->accounts().issueTokens(userIds.at(QStringLiteral("alice"))));
  ASSERT_NE(screen.state().owner, alice);
  run(screen.switchSource(1));
  EXPECT_EQ(screen.state().currentSourceIndex, 1);
  EXPECT_EQ(screen.state().currentEpisodeIndex, 2);
  EXPECT_EQ(screen.state().resumePositionMs, 53000);
  ASSERT_NE(screen.player(), nullptr);
  EXPECT_EQ(screen.player()->parameters().resumePositionMs, 53000);
}

TEST_F(DetailSwitchingTest, RefusalsByTokenAndVip) {
  disableAutoPlay();
  serveDetail(Json::array({sourceWith("A", 3), sourceWith("L", 3, "login"),
                           sourceWith("V", 3, "vip"), sourceWith("W", 3, "VIP")}));
  struct Case {
    const char* account;  // none: a guest
    bool vip;
    int source;
    const char* title;    // none: switched
    const char* message;
    const char* action;
  };
  const Case cases[] = {
      {nullptr, false, 1, "需要登录", "该线路需要登录后才能观看。", "login"},
      {nullptr, false, 2, "VIP专享线路", "该线路仅对VIP会员开放，请先登录。", "login"},
      {"bob", false, 2, "VIP专享线路", "当前线路为会员专享线路，请开通VIP后继续观看。", "vip"},
      {"carol", false, 3, "VIP专享线路", "当前线路为会员专享线路，请开通VIP后继续观看。", "vip"},
      {"dave", false, 1, nullptr, nullptr, nullptr},
      {"erin", true, 2, nullptr, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << (c.account ? c.account : "guest") << " → " << c.source);
    if (c.account) signInAs(QString::fromLatin1(c.account), c.vip);
    DetailScreen& screen = openAt(Json::object());
    run(screen.switchSource(c.source));
    if (!c.title) {
      EXPECT_EQ(screen.state().currentSourceIndex, c.source);
      EXPECT_FALSE(screen.state().permissionMessage);
    } else {
      EXPECT_EQ(screen.state().currentSourceIndex, 0);
      ASSERT_TRUE(screen.state().permissionMessage);
      const Json& refusal = *screen.state().permissionMessage;
      EXPECT_EQ(refusal.value("title", ""), c.title);
      EXPECT_EQ(refusal.value("message", ""), c.message);
      EXPECT_EQ(refusal.value("action", ""), c.action);
    }
    if (c.account) signOut();
  }
}

TEST_F(DetailSwitchingTest, OfTwoQuickSwitchesOnlyTheLastApplies) {
  disableAutoPlay();
  const AuthSession alice = signInAs(QStringLiteral("alice"));
  serveDetail(Json::array({sourceWith("A", 3), sourceWith("B", 3), sourceWith("C", 2)}));
  DetailScreen& screen = openAt(Json::object());
  auto first = screen.switchSource(1);
  auto second = screen.switchSource(2);
  run(std::move(first));
  run(std::move(second));
  EXPECT_EQ(screen.state().currentSourceIndex, 2);
  EXPECT_EQ(screen.state().episodes.size(), 2u);
  EXPECT_EQ(lastPlayed(alice).sourceIndex, 2);
}

class DetailSelectionTest : public DetailSwitchingTest {
 public:
  void SetUp() override {
    DetailSwitchingTest::SetUp();
    alice = signInAs(QStringLiteral("alice"));
    serveDetail(Json::array({sourceWith("A", 4)}));
  }
  DetailScreen& playingAt(int episode) {
    DetailScreen& screen = openAt({{"episodeIndex", episode}});
    EXPECT_TRUE(waitPlayerReady(screen));
    return screen;
  }
  static constexpr const char* kParse = "/api/videos/parse-url";

  AuthSession alice;
};

TEST_F(DetailSelectionTest, TheCurrentEpisodeEndsAlreadyCurrentAndUnlocked) {
  DetailScreen& screen = playingAt(0);
  const int generation = screen.state().episodeGeneration;
  run(screen.selectEpisode(0));
  EXPECT_FALSE(screen.state().episodeSwitchLocked);
  EXPECT_EQ(screen.state().episodeGeneration, generation + 1);
  EXPECT_EQ(lastReason(QStringLiteral("详情页选集拒绝")), QStringLiteral("alreadyCurrentEpisode"));
  const QStringList ends = detailLog(QStringLiteral("详情页选集结束"));
  ASSERT_EQ(ends.size(), 1);
  EXPECT_EQ(fieldsOf(ends.front()).value("waitingForMediaReady", true), false);

  // The media playing still moves on when it ends.
  completeMedia(screen);
  ASSERT_TRUE(QTest::qWaitFor([&] { return screen.state().currentEpisodeIndex == 1; }, testing::kWaitLimitMs));
}

TEST_F(DetailSelectionTest, ASecondTapWaitsForThePlayersReport) {
  DetailScreen& screen = playingAt(0);
  router->hold("POST", QString::fromLatin1(kParse));
  run(screen.selectEpisode(1));
  EXPECT_EQ(screen.state().currentEpisodeIndex, 1);
  EXPECT_TRUE(screen.state().episodeSwitchLocked);
  run(screen.selectEpisode(2));
  EXPECT_EQ(screen.state().currentEpisodeIndex, 1);
  EXPECT_EQ(lastReason(QStringLiteral("详情页选集拒绝")), QStringLiteral("switchLocked"));
  EXPECT_FALSE(screen.advanceToNextEpisode(1));
  EXPECT_EQ(lastReason(QStringLiteral("详情页下一集拒绝")), QStringLiteral("switchLocked"));
  EXPECT_FALSE(screen.advanceToNextEpisode(0));
  EXPECT_EQ(lastReason(QStringLiteral("详情页下一集拒绝")), QStringLiteral("staleEpisode"));

  router->release("POST", QString::fromLatin1(kParse));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !screen.state().episodeSwitchLocked; }, testing::kWaitLimitMs));
  run(screen.selectEpisode(2));
  EXPECT_EQ(screen.state().currentEpisodeIndex, 2);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !screen.state().episodeSwitchLocked; }, testing::kWaitLimitMs));
  run(screen.selectEpisode(9));
  EXPECT_EQ(lastReason(QStringLiteral("详情页选集拒绝")), QStringLiteral("indexOutOfRange"));
}

TEST_F(DetailSelectionTest, SelectionsThatReachNoPlayerReleaseTheLockAtOnce) {
  // With the poster shown.
  disableAutoPlay();
  DetailScreen& poster = openAt(Json::object());
  ASSERT_FALSE(poster.player());
  run(poster.selectEpisode(1));
  EXPECT_EQ(poster.state().currentEpisodeIndex, 1);
  EXPECT_FALSE(poster.state().episodeSwitchLocked);

  // With episodes that share one address: the player opens nothing new.
  setStored("desktop_auto_play", true);
  Json source = sourceWith("A", 3);
  for (Json& episode : source["episodes"]) episode["url"] = "https://media.example/A/all.m3u8";
  serveDetail(Json::array({source}));
  DetailScreen& same = playingAt(0);
  run(same.selectEpisode(1));
  EXPECT_EQ(same.state().currentEpisodeIndex, 1);
  EXPECT_FALSE(same.state().episodeSwitchLocked);
}

TEST_F(DetailSelectionTest, ASelectionWithoutReportOpensTheLockAfterItsLimit) {
  DetailScreen& screen = playingAt(0);
  router->hold("POST", QString::fromLatin1(kParse));
  run(screen.selectEpisode(1));
  ASSERT_TRUE(screen.state().episodeSwitchLocked);
  playerClock->advance(34s);
  EXPECT_TRUE(screen.state().episodeSwitchLocked);
  playerClock->advance(1s);
  EXPECT_FALSE(screen.state().episodeSwitchLocked);
  const QStringList lines = detailLog(QStringLiteral("详情页选集等待超时"));
  ASSERT_EQ(lines.size(), 1);
  EXPECT_EQ(fieldsOf(lines.front()).value("limitMs", 0), 35000);
  router->release("POST", QString::fromLatin1(kParse));
}

// The service refuses the next episode's address: the failure panel shows
// while the first episode plays on underneath. Its positions and the exit
// save stay the first episode's; the second is recorded once it opens.
TEST_F(DetailSelectionTest, AFailedSwitchRecordsNothingUnderTheEpisodeAskedFor) {
  DetailScreen& screen = playingAt(0);
  FakeMediaPlayer* engine = fakePlayer(screen);
  ASSERT_TRUE(engine);
  engine->reportDuration(2400s);
  reportPosition(screen, 60000);
  ASSERT_EQ(storedPosition(alice, videoId, 0, 0), Json(60000));

  router->setOverride("POST", QString::fromLatin1(kParse),
                      api_reply::failure(503, 503, QStringLiteral("解析服务不可用")));
  run(screen.selectEpisode(1));
  VideoPlayerWidget* player = screen.player();
  ASSERT_TRUE(QTest::qWaitFor([&] { return player->playbackOverlay().hasError; }, testing::kWaitLimitMs));
  ASSERT_EQ(screen.state().currentEpisodeIndex, 1);
  clock.advance(20s);
  engine->reportDuration(2410s);
  engine->reportPosition(109s);
  engine->reportPosition(110s);
  settle(screen);
  expectValue(exitSync->syncCurrentPlayback());
  expectValue(screen.whenSavesIdle());
  EXPECT_FALSE(storedPosition(alice, videoId, 0, 1));
  EXPECT_EQ(storedPosition(alice, videoId, 0, 0), Json(60000));
  EXPECT_EQ(lastPlayed(alice), (PlaybackMemoryService::LastPlayed{0, 0}));
  const Json before = historyItemOf(alice, videoId);
  EXPECT_EQ(before.value("episodeIndex", ""), "0");
  EXPECT_EQ(before.value("positionMs", Json()), Json(60000));
  EXPECT_EQ(screen.state().currentDurationMs, 0);

  // The service answers again: the retry opens the second episode, which is recorded.
  serveParseUrl();
  player->findChild<QPushButton*>(QStringLiteral("playerRetryButton"))->click();
  ASSERT_TRUE(waitPlayerReady(screen));
  ASSERT_TRUE(QTest::qWaitFor([&] { return lastPlayed(alice).episodeIndex == 1; }, testing::kWaitLimitMs));
  expectValue(screen.whenSavesIdle());
  EXPECT_EQ(historyItemOf(alice, videoId).value("episodeIndex", ""), "1");
  clock.advance(20s);
  reportPosition(screen, 30000);
  EXPECT_EQ(storedPosition(alice, videoId, 0, 1), Json(30000));
}

// The service refuses the second episode's address; the first plays on under
// the failure panel. Choosing the first again takes it up as it plays (no
// reload): it is the selected and recorded episode again at once. Choosing the
// second again, while it is the one shown as failed, tries it again.
TEST_F(DetailSelectionTest, TheEpisodePlayingOnUnderAFailedSwitchCanBeChosenAgain) {
  const QString second = QStringLiteral("https://media.example/A/1.m3u8");
  DetailScreen& screen = playingAt(0);
  FakeMediaPlayer* engine = fakePlayer(screen);
  ASSERT_TRUE(engine);
  VideoPlayerWidget* player = screen.player();
  engine->reportDuration(2400s);
  reportPosition(screen, 60000);
  serveParseUrl([&](const QString& url) { return url == second; });

  run(screen.selectEpisode(1));
  ASSERT_TRUE(QTest::qWaitFor([&] { return player->playbackOverlay().hasError; }, testing::kWaitLimitMs));
  ASSERT_FALSE(screen.state().episodeSwitchLocked);
  engine->reportPosition(70s);
  const int opens = engine->count(FakeMediaPlayer::Operation::Open);

  run(screen.selectEpisode(0));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !screen.state().episodeSwitchLocked; }, testing::kWaitLimitMs));
  EXPECT_EQ(screen.state().currentEpisodeIndex, 0);
  EXPECT_EQ(player->playbackOverlay(), (PlaybackOverlayState{true, false, {}}));
  EXPECT_EQ(engine->count(FakeMediaPlayer::Operation::Open), opens);
  EXPECT_EQ(screen.state().currentDurationMs, 2400000);
  ASSERT_TRUE(QTest::qWaitFor([&] { return lastPlayed(alice).episodeIndex == 0; }, testing::kWaitLimitMs));
  clock.advance(20s);
  engine->reportPosition(109s);
  settle(screen);
  EXPECT_EQ(storedPosition(alice, videoId, 0, 0), Json(109000));
  EXPECT_FALSE(storedPosition(alice, videoId, 0, 1));
  engine->reportPosition(110s);
  settle(screen);
  expectValue(exitSync->syncCurrentPlayback());
  expectValue(screen.whenSavesIdle());
  EXPECT_EQ(storedPosition(alice, videoId, 0, 0), Json(110000));
  const Json entry = historyItemOf(alice, videoId);
  EXPECT_EQ(entry.value("episodeIndex", ""), "0");
  EXPECT_EQ(entry.value("positionMs", Json()), Json(110000));

  // The second again: refused again, and the first plays on.
  const int parses = parseRequests;
  run(screen.selectEpisode(1));
  ASSERT_TRUE(QTest::qWaitFor([&] { return player->playbackOverlay().hasError; }, testing::kWaitLimitMs));
  EXPECT_GT(parseRequests, parses);
  // Chosen once more while it shows as failed, with the service answering: it opens.
  serveParseUrl();
  run(screen.selectEpisode(1));
  ASSERT_TRUE(waitPlayerReady(screen));
  EXPECT_EQ(engine->openedMedia()->address, QStringLiteral("https://cdn.test/A/1.m3u8"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return lastPlayed(alice).episodeIndex == 1; }, testing::kWaitLimitMs));
  EXPECT_FALSE(screen.state().episodeSwitchLocked);
  EXPECT_EQ(detailLog(QStringLiteral("详情页选集重试")).size(), 1);
}

// The same for a source: the one playing on under a failed switch to another
// is taken up again, and the failed one chosen again is tried again.
TEST_F(DetailSelectionTest, TheSourcePlayingOnUnderAFailedSwitchCanBeChosenAgain) {
  serveDetail(Json::array({sourceWith("A", 4), sourceWith("B", 4)}));
  DetailScreen& screen = playingAt(0);
  FakeMediaPlayer* engine = fakePlayer(screen);
  ASSERT_TRUE(engine);
  VideoPlayerWidget* player = screen.player();
  engine->reportDuration(2400s);
  reportPosition(screen, 60000);
  serveParseUrl([](const QString& url) { return url.contains(QStringLiteral("/B/")); });

  run(screen.switchSource(1));
  ASSERT_TRUE(QTest::qWaitFor([&] { return player->playbackOverlay().hasError; }, testing::kWaitLimitMs));
  const int opens = engine->count(FakeMediaPlayer::Operation::Open);

  run(screen.switchSource(0));
  ASSERT_TRUE(QTest::qWaitFor([&] { return player->playbackOverlay().isReady; }, testing::kWaitLimitMs));
  EXPECT_EQ(screen.state().currentSourceIndex, 0);
  EXPECT_FALSE(player->playbackOverlay().hasError);
  EXPECT_EQ(engine->count(FakeMediaPlayer::Operation::Open), opens);
  expectValue(screen.whenSavesIdle());
  EXPECT_EQ(lastPlayed(alice), (PlaybackMemoryService::LastPlayed{0, 0}));
  clock.advance(20s);
  engine->reportPosition(110s);
  settle(screen);
  EXPECT_EQ(storedPosition(alice, videoId, 0, 0), Json(110000));
  EXPECT_FALSE(storedPosition(alice, videoId, 1, 0));

  run(screen.switchSource(1));
  ASSERT_TRUE(QTest::qWaitFor([&] { return player->playbackOverlay().hasError; }, testing::kWaitLimitMs));
  serveParseUrl();
  run(screen.switchSource(1));
  ASSERT_TRUE(waitPlayerReady(screen));
  EXPECT_EQ(engine->openedMedia()->address, QStringLiteral("https://cdn.test/B/0.m3u8"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return lastPlayed(alice).sourceIndex == 1; }, testing::kWaitLimitMs));
}

TEST_F(DetailSelectionTest, ASelectionOvertakenByASourceSwitchLeavesTheNewSourceAlone) {
  keepHeldRequestsWaiting();
  serveDetail(Json::array({sourceWith("A", 4), sourceWith("B", 2)}));
  DetailScreen& screen = playingAt(0);
  // Both wait for the VIP status, each on a gate of its own: the switch is
  // answered and applied while the selection's answer is still held back.
  constexpr const char* kVipStatus = "/api/vip/status";
  const qsizetype asked = requestsTo(kVipStatus);
  const std::shared_ptr<ReplyGate> switchAnswer =
      router->hold("GET", QString::fromLatin1(kVipStatus));
  auto switching = screen.switchSource(1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return requestsTo(kVipStatus) == asked + 1; }, 30000));
  router->holdAnew("GET", QString::fromLatin1(kVipStatus));
  auto selecting = screen.selectEpisode(3);
  ASSERT_TRUE(QTest::qWaitFor([&] { return requestsTo(kVipStatus) == asked + 2; }, 30000));
  switchAnswer->open();
  run(std::move(switching));
  ASSERT_EQ(screen.state().currentSourceIndex, 1);
  router->release("GET", QString::fromLatin1(kVipStatus));
  run(std::move(selecting));
  EXPECT_EQ(screen.state().currentSourceIndex, 1);
  EXPECT_EQ(screen.state().currentEpisodeIndex, 0);
  EXPECT_EQ(screen.state().episodes.size(), 2u);
  EXPECT_EQ(lastReason(QStringLiteral("详情页选集请求失效")), QStringLiteral("sourceSwitched"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !screen.state().episodeSwitchLocked; }, 30000));
  EXPECT_TRUE(screen.player());
  // Recorded once the new source's media is open.
  ASSERT_TRUE(waitPlayerReady(screen));
  ASSERT_TRUE(QTest::qWaitFor([&] { return lastPlayed(alice).sourceIndex == 1; }, 30000));
  EXPECT_EQ(lastPlayed(alice).episodeIndex, 0);
}

}  // namespace
}  // namespace vorn::testing
