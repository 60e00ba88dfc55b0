#include "app/features/detail/detail_test_support.h"
#include "support/wait_limit.h"

namespace vorn::testing {
namespace {

class DetailProgressTest : public DetailScreenTest {
 public:
  void SetUp() override {
    DetailScreenTest::SetUp();
    serveDetail(Json::array({sourceWith("A", 3)}));
    alice = signInAs(QStringLiteral("alice"));
  }

  // A playing page of its own video.
  DetailScreen& playing() {
    DetailScreen& screen = openLoaded(videoMap(++videoId));
    EXPECT_TRUE(screen.state().isPlaying);
    expectValue(screen.whenSavesIdle());
    return screen;
  }
  void reportDuration(DetailScreen& screen, qint64 ms) {
    fakePlayer(screen)->reportDuration(std::chrono::milliseconds(ms));
  }
  std::optional<Json> position(int episode = 0) { return storedPosition(alice, videoId, 0, episode); }
  void storePosition(qint64 ms) {
    expectValue(mainMemory().savePlayPosition(QString::number(videoId), 0, 0, ms, alice));
  }

  AuthSession alice;
  qint64 videoId = 5000;
};

TEST_F(DetailProgressTest, ReportsNearTheStartOrTheEndClearTheStoredPosition) {
  struct Case {
    qint64 durationMs;
    qint64 reportMs;
    bool cleared;
  };
  const Case cases[] = {
      {0, 5000, true},
      {0, 5001, false},
      {1800000, 1790000, true},
      {1800000, 1789999, false},
  };
  for (const Case& c : cases) {
    DetailScreen& screen = playing();
    reportDuration(screen, c.durationMs);
    storePosition(777);
    reportPosition(screen, c.reportMs);
    if (c.cleared) {
      ASSERT_TRUE(QTest::qWaitFor([&] { return !position(); }, testing::kWaitLimitMs)) << c.reportMs;
      EXPECT_EQ(screen.state().currentPositionMs, 0);
    } else {
      EXPECT_EQ(position(), Json(c.reportMs)) << c.reportMs;
      EXPECT_EQ(screen.state().currentPositionMs, c.reportMs);
      const Json entry = historyItemOf(alice, videoId);
      EXPECT_EQ(entry.value("positionMs", Json()), Json(c.reportMs));
      EXPECT_EQ(entry.value("durationMs", Json()), Json(c.durationMs));
      EXPECT_EQ(entry.value("episodeTitle", ""), "第1集");
    }
  }
}

TEST_F(DetailProgressTest, PositionsAreSavedAtMostOncePerTenSeconds) {
  DetailScreen& screen = playing();
  reportPosition(screen, 20000);
  EXPECT_EQ(position(), Json(20000));
  clock.advance(9s);
  reportPosition(screen, 29000);
  EXPECT_EQ(position(), Json(20000));
  EXPECT_EQ(screen.state().currentPositionMs, 29000);
  clock.advance(1s);
  reportPosition(screen, 30000);
  EXPECT_EQ(position(), Json(30000));
  EXPECT_EQ(screen.state().lastSavedPositionMs, 30000);
  // The throttled saves queue the cloud item and upload it.
  ASSERT_TRUE(QTest::qWaitFor([&] { return serverHistoryIds("alice").contains(QString::number(videoId)); }, testing::kWaitLimitMs));
}

TEST_F(DetailProgressTest, APendingResumeIgnoresEarlierReports) {
  const QString video = QString::number(videoId + 1);
  expectValue(mainMemory().saveLastPlayedInfo(video, 0, 0, alice));
  expectValue(mainMemory().savePlayPosition(video, 0, 0, 600000, alice));
  DetailScreen& screen = playing();
  ASSERT_EQ(screen.state().resumePositionMs, 600000);
  // The player seeks to the resume point once it knows the duration.
  reportDuration(screen, 1800000);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return screen.player()->reportState().resumeRestoreCompleted(); }, testing::kWaitLimitMs));
  reportPosition(screen, 584999);
  EXPECT_EQ(screen.state().currentPositionMs, 600000);
  clock.advance(10s);
  reportPosition(screen, 585000);
  EXPECT_EQ(screen.state().currentPositionMs, 585000);
  EXPECT_EQ(position(), Json(585000));
}

// The history holds 1:30:00 of a media that, as the player opens it, lasts a
// minute: the page plays it from the start and saves what is watched then;
// no position it writes, locally or to the service, lies past the end.
TEST_F(DetailProgressTest, AResumePointPastTheMediasEndIsDroppedAndNothingIsSavedBeyondIt) {
  const QString video = QString::number(videoId + 1);
  HistoryEntryFields entry;
  entry.videoId = video;
  entry.title = QStringLiteral("测试影片");
  entry.sourceIndex = 0;
  entry.episodeIndex = 0;
  entry.positionMs = 5400000;
  entry.durationMs = 6600000;
  expectValue(mainMemory().addToHistory(entry, alice));
  expectValue(mainMemory().savePlayPosition(video, 0, 0, 5400000, alice));
  DetailScreen& screen = playing();
  ASSERT_EQ(screen.state().resumePositionMs, 5400000);
  const auto historyPosition = [&] {
    return historyItemOf(alice, videoId).value("positionMs", Json()).get<qint64>();
  };

  reportDuration(screen, 60000);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return screen.player()->reportState().resumeRestoreCompleted(); }, testing::kWaitLimitMs));
  settle(screen);
  EXPECT_EQ(fakePlayer(screen)->count(FakeMediaPlayer::Operation::Seek), 0);
  EXPECT_EQ(screen.state().resumePositionMs, 0);
  EXPECT_FALSE(position());

  // Left at once: the entry's earlier point is held at the real end.
  expectValue(screen.saveCurrentPlaybackState());
  EXPECT_EQ(historyPosition(), 60000);
  EXPECT_EQ(historyItemOf(alice, videoId).value("durationMs", Json()), Json(60000));
  EXPECT_FALSE(position());

  // Watched from the start: the reports are saved, here and on the service.
  reportPosition(screen, 20000);
  EXPECT_EQ(position(), Json(20000));
  EXPECT_EQ(historyPosition(), 20000);
  ASSERT_TRUE(QTest::qWaitFor([&] { return serverHistoryIds("alice").contains(video); }, testing::kWaitLimitMs));
  for (const Json& item : catalogue->sync().history(userIds.at(QStringLiteral("alice")))) {
    if (item.value("vodId", "") != video.toStdString()) continue;
    EXPECT_EQ(item.value("progress", Json()), Json(20));
    EXPECT_EQ(item.value("duration", Json()), Json(60));
  }
  clock.advance(5s);
  reportPosition(screen, 25000);
  expectValue(exitSync->syncCurrentPlayback());
  EXPECT_EQ(position(), Json(25000));
  EXPECT_EQ(historyPosition(), 25000);
}

TEST_F(DetailProgressTest, TheExitSave) {
  // Raw position 0: a history entry at 0, no resume position, no cloud item.
  DetailScreen& fresh = playing();
  const QString freshId = QString::number(videoId);
  expectValue(fresh.saveCurrentPlaybackState());
  EXPECT_EQ(historyItemOf(alice, videoId).value("positionMs", Json()), Json(0));
  EXPECT_FALSE(position());
  EXPECT_FALSE(pendingIds(alice).contains(freshId));
  EXPECT_EQ(stored(PlaybackMemoryService::key(alice, QStringLiteral("source_") + freshId)), Json(0));

  // Near the end: the real position in the history, no resume position.
  DetailScreen& nearEnd = playing();
  reportPosition(nearEnd, 1195000);
  reportDuration(nearEnd, 1200000);
  expectValue(mainMemory().clearPlayPosition(QString::number(videoId), 0, 0, alice));
  expectValue(nearEnd.saveCurrentPlaybackState());
  EXPECT_EQ(historyItemOf(alice, videoId).value("positionMs", Json()), Json(1195000));
  EXPECT_FALSE(position());

  // Through the window's slot, as the player window's hide and close run it.
  DetailScreen& middle = playing();
  reportPosition(middle, 300000);
  clock.advance(5s);
  reportPosition(middle, 305000);
  expectValue(exitSync->syncCurrentPlayback());
  EXPECT_EQ(position(), Json(305000));

  // No episode: nothing is written.
  serveDetail(Json::array({sourceWith("A", 0)}));
  DetailScreen& empty = openLoaded(videoMap(++videoId));
  expectValue(empty.saveCurrentPlaybackState());
  EXPECT_TRUE(historyItemOf(alice, videoId).is_null());
}

TEST_F(DetailProgressTest, ASignOutBetweenTheCallAndItsTurnSkipsTheWrite) {
  DetailScreen& screen = playing();
  reportPosition(screen, 40000);
  const std::string historyKey = PlaybackMemoryService::key(alice, QStringLiteral("history_items"));
  const auto before = stored(historyKey);
  ASSERT_TRUE(before);
  platform::Completion<void> gate;
  DetailScreen::SaveAction hold = [gate](AuthSession) { return waitForGate(gate); };
  auto held = screen.enqueuePlaybackSave(hold);
  clock.advance(20s);
  auto save = screen.saveCurrentPlaybackState();
  signOut();
  gate.complete();
  expectValue(std::move(held));
  expectValue(std::move(save));
  EXPECT_EQ(stored(historyKey), before);
  EXPECT_FALSE(stored(PlaybackMemoryService::key(alice, QStringLiteral("source_") +
                                                           QString::number(videoId))));
}

TEST_F(DetailProgressTest, AfterASignInOnTheOpenPageTheNewAccountKeepsWhatIsWatched) {
  signOut();
  DetailScreen& screen = playing();
  reportPosition(screen, 20000);
  const AuthSession bob = signInAs(QStringLiteral("bob"));
  EXPECT_EQ(screen.state().owner, bob);

  // The throttled save, the history and the cloud item.
  reportPosition(screen, 30000);
  EXPECT_EQ(storedPosition(bob, videoId, 0, 0), Json(30000));
  EXPECT_EQ(historyItemOf(bob, videoId).value("positionMs", Json()), Json(30000));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return serverHistoryIds("bob").contains(QString::number(videoId)); }, testing::kWaitLimitMs));

  // The watched mark and the exit save.
  reportDuration(screen, 600000);
  reportPosition(screen, 480000);
  const std::string watchedKey =
      bob.key(QStringLiteral("desktop_watched_episodes_") + QString::number(videoId)).toStdString();
  ASSERT_TRUE(QTest::qWaitFor([&] { return stored(watchedKey) == Json::array({"0:0"}); }, testing::kWaitLimitMs));
  clock.advance(5s);
  reportPosition(screen, 485000);
  expectValue(exitSync->syncCurrentPlayback());
  EXPECT_EQ(storedPosition(bob, videoId, 0, 0), Json(485000));
  EXPECT_EQ(historyItemOf(bob, videoId).value("positionMs", Json()), Json(485000));
}

// The first account's history resumes the fifth episode at 30:00; then the
// session changes under the playing page and the window closes. Nothing of
// that choice is written for the session that follows, until it picks an
// episode itself.
TEST_F(DetailProgressTest, WhatTheOldAccountsHistoryChoseIsNotWrittenForTheNextSession) {
  serveDetail(Json::array({sourceWith("A", 6)}));
  struct Case {
    const char* first;
    const char* next;  // none: the first signs out
  };
  for (const Case& c : {Case{"amy", nullptr}, Case{"ann", "ben"}}) {
    SCOPED_TRACE(c.first);
    const AuthSession first = signInAs(QString::fromLatin1(c.first));
    const QString id = QString::number(++videoId);
    HistoryEntryFields resumed;
    resumed.videoId = id;
    resumed.title = QStringLiteral("测试影片");
    resumed.sourceIndex = 0;
    resumed.sourceCode = QStringLiteral("A");
    resumed.episodeIndex = 4;
    resumed.positionMs = 1800000;
    resumed.durationMs = 2400000;
    expectValue(mainMemory().addToHistory(resumed, first));
    DetailScreen& screen = openLoaded(videoMap(videoId));
    ASSERT_EQ(screen.state().currentEpisodeIndex, 4);
    ASSERT_EQ(screen.state().resumePositionMs, 1800000);
    reportDuration(screen, 2400000);  // the resume seek follows
    settle(screen);
    ASSERT_EQ(storedPosition(first, videoId, 0, 4), Json(1800000));

    AuthSession next;
    if (c.next) {
      next = signInAs(QString::fromLatin1(c.next));
    } else {
      signOut();
      next = owner();
    }
    ASSERT_EQ(screen.state().owner, next);
    clock.advance(20s);
    reportPosition(screen, 1820000);
    expectValue(exitSync->syncCurrentPlayback());
    expectValue(screen.whenSavesIdle());
    EXPECT_FALSE(storedPosition(next, videoId, 0, 4));
    EXPECT_TRUE(historyItemOf(next, videoId).is_null());
    EXPECT_EQ(valueOf(mainMemory().getLastPlayedInfo(id, next)),
              (PlaybackMemoryService::LastPlayed{}));
    EXPECT_TRUE(stored(next.key(QStringLiteral("desktop_watched_episodes_") + id).toStdString())
                    .value_or(Json::array())
                    .empty());
    if (!c.next) continue;

    // The next account's own pick is its own.
    run(screen.selectEpisode(2));
    ASSERT_TRUE(waitPlayerReady(screen));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return valueOf(mainMemory().getLastPlayedInfo(id, next)).episodeIndex == 2; }, testing::kWaitLimitMs));
    reportPosition(screen, 30000);
    EXPECT_EQ(storedPosition(next, videoId, 0, 2), Json(30000));
  }
}

TEST_F(DetailProgressTest, NullValuesOfTheRecordGiveWayToTheNextKey) {
  serveDetailWith([](qint64 id) {
    Json detail = detailRecord(id, Json::array({sourceWith("A", 12)}));
    detail["vod_name"] = nullptr;
    detail["title"] = "备用标题";
    detail["vod_pic"] = nullptr;
    detail["type_name"] = nullptr;
    detail["type"] = "综艺";
    return detail;
  });
  DetailScreen& screen = openLoaded(
      Json{{"vod_id", ++videoId}, {"vod_pic", "https://img.example/card.png"}});
  EXPECT_TRUE(screen.isVariety());
  EXPECT_EQ(screen.episodePageSize(), 5);
  reportPosition(screen, 30000);
  const Json entry = historyItemOf(alice, videoId);
  EXPECT_EQ(entry.value("title", ""), "备用标题");
  EXPECT_EQ(entry.value("poster", ""), "https://img.example/card.png");
  EXPECT_EQ(entry.value("type", ""), "综艺");
}

TEST_F(DetailProgressTest, AFloodOfReportsNearTheStartRelaysOneRemove) {
  DetailScreen& screen = playing();
  storePosition(90000);
  const int removesBefore = w->windows.relay->removeCalls;
  // 30 reports a second for 5 s.
  for (int report = 1; report <= 150; ++report) {
    fakePlayer(screen)->reportPosition(std::chrono::milliseconds(report * 33));
  }
  settle(screen);
  QTest::qWait(200);
  EXPECT_EQ(w->windows.relay->removeCalls - removesBefore, 1);
  EXPECT_FALSE(position());

  // Once a position is stored again, the next report near the start clears it again.
  clock.advance(10s);
  reportPosition(screen, 60000);
  EXPECT_EQ(position(), Json(60000));
  reportPosition(screen, 2000);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !position(); }, testing::kWaitLimitMs));
  EXPECT_EQ(w->windows.relay->removeCalls - removesBefore, 2);
}

TEST_F(DetailProgressTest, WatchedMarksAreKeptPerAccount) {
  DetailScreen& screen = playing();
  const qint64 video = videoId;
  reportDuration(screen, 600000);
  reportPosition(screen, 479999);
  reportPosition(screen, 480000);
  const std::string aliceKey =
      alice.key(QStringLiteral("desktop_watched_episodes_") + QString::number(video)).toStdString();
  ASSERT_TRUE(QTest::qWaitFor([&] { return stored(aliceKey).has_value(); }, testing::kWaitLimitMs));
  EXPECT_EQ(stored(aliceKey), Json::array({"0:0"}));
  EXPECT_EQ(screen.state().watchedEpisodes, QStringList{"0:0"});

  // Unmarked by hand, the next eligible report marks it again.
  expectValue(screen.toggleEpisodeWatched(0));
  EXPECT_EQ(stored(aliceKey), Json::array());
  reportPosition(screen, 490000);
  ASSERT_TRUE(QTest::qWaitFor([&] { return stored(aliceKey) == Json::array({"0:0"}); }, testing::kWaitLimitMs));

  // Another account on the same video sees none of them.
  const TokenPair aliceTokens = signedInWith;
  signOut();
  const AuthSession bob = signInAs(QStringLiteral("bob"));
  DetailScreen& other = openLoaded(videoMap(video));
  QTest::qWait(100);
  EXPECT_TRUE(other.state().watchedEpisodes.isEmpty());
  expectValue(other.toggleEpisodeWatched(2));
  EXPECT_EQ(stored(bob.key(QStringLiteral("desktop_watched_episodes_") + QString::number(video))
                       .toStdString()),
            Json::array({"0:2"}));
  EXPECT_EQ(stored(aliceKey), Json::array({"0:0"}));

  // And alice, back, gets hers.
  signOut();
  signInWith(aliceTokens);
  DetailScreen& back = openLoaded(videoMap(video));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !back.state().watchedEpisodes.isEmpty(); }, testing::kWaitLimitMs));
  EXPECT_EQ(back.state().watchedEpisodes, QStringList{"0:0"});
}

}  // namespace
}  // namespace vorn::testing
