#include "app/features/detail/detail_test_support.h"
#include "app/services/cache/large_png.h"
#include "support/wait_limit.h"

namespace vorn::testing {
namespace {

class DetailPlayerSectionTest : public DetailScreenTest {
 public:
  void SetUp() override {
    DetailScreenTest::SetUp();
    serveDetail(Json::array({sourceWith("A", 3)}));
    alice = signInAs(QStringLiteral("alice"));
  }

  DetailScreen& openAt(int episodeIndex) {
    return openLoaded(Json{{"vod_id", ++videoId}, {"episodeIndex", episodeIndex}});
  }

  AuthSession alice;
  qint64 videoId = 8000;
};

TEST_F(DetailPlayerSectionTest, PosterThenOnePlayerComponentForThePage) {
  disableAutoPlay();
  DetailScreen& screen = openAt(0);
  ASSERT_TRUE(button("detailPlayButton"));
  EXPECT_FALSE(screen.player());
  button("detailPlayButton")->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return screen.player() != nullptr; }, testing::kWaitLimitMs));
  EXPECT_FALSE(page->findChild<QWidget*>(QStringLiteral("detailPoster")));
  VideoPlayerWidget* component = screen.player();
  EXPECT_EQ(component->property("playerKey").toString(), QStringLiteral("vp-%1").arg(videoId));
  ASSERT_TRUE(fakePlayer(screen));
  EXPECT_EQ(fakePlayer(screen)->openedMedia()->address, QStringLiteral("https://cdn.test/A/0.m3u8"));

  // Another episode: the same component opens the new media from its start.
  run(screen.selectEpisode(1));
  EXPECT_EQ(screen.player(), component);
  EXPECT_EQ(component->parameters().url, QStringLiteral("https://media.example/A/1.m3u8"));
  EXPECT_EQ(component->parameters().resumePositionMs, 0);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        FakeMediaPlayer* engine = fakePlayer(screen);
        return engine && engine->openedMedia()->address == QStringLiteral("https://cdn.test/A/1.m3u8");
      }, testing::kWaitLimitMs));
  EXPECT_FALSE(screen.state().episodeSwitchLocked);
  EXPECT_EQ(detailLog(QStringLiteral("详情页媒体就绪")).size(), 2);
}

TEST_F(DetailPlayerSectionTest, ALargePosterIsHeldAtThePlayerAreasSize) {
  disableAutoPlay();
  service.setReply("GET", QStringLiteral("/large.png"),
                   FakeReply{200, {{"Content-Type", "image/png"}}, largePngBody()});
  const QString url = service.url("/large.png");
  serveDetailWith([url](qint64 id) {
    Json detail = detailRecord(id, Json::array({sourceWith("A", 3)}));
    detail["vod_pic"] = url.toStdString();
    return detail;
  });
  DetailScreen& screen = openAt(0);
  screen.resize(1280, 800);
  screen.show();
  const auto pixelsOf = [](const QWidget* widget) {
    return (QSizeF(widget->size()) * widget->devicePixelRatioF()).toSize();
  };
  QWidget* player = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        player = page->findChild<QWidget*>(QStringLiteral("detailPoster"));
        return player && !images.cached(url, pixelsOf(player)).isNull();
      }, testing::kWaitLimitMs))
      << images.cachedBytes();
  const QSize box = pixelsOf(player);
  EXPECT_LE(images.pictureBytes(), qint64(box.width()) * box.height() * 4);
}

TEST_F(DetailPlayerSectionTest, AnEpisodeWithoutAddressShowsTheHint) {
  Json source = sourceWith("A", 2);
  source["episodes"][0]["url"] = "";
  serveDetail(Json::array({source}));
  DetailScreen& screen = openAt(0);
  EXPECT_FALSE(button("detailPlayButton"));
  ASSERT_TRUE(label("detailPosterHint"));
  EXPECT_EQ(label("detailPosterHint")->text(), QStringLiteral("选择集数开始播放"));
  EXPECT_FALSE(screen.player());
}

TEST_F(DetailPlayerSectionTest, ParametersAtTheFirstLastAndOnlyEpisode) {
  disableAutoPlay();
  struct Case {
    int episodes;
    int index;
    bool previous;
    bool next;
    const char* title;
  };
  const Case cases[] = {
      {3, 0, false, true, "测试影片 · 第1集"},
      {3, 1, true, true, "测试影片 · 第2集"},
      {3, 2, true, false, "测试影片 · 第3集"},
      {1, 0, false, false, "测试影片 · 第1集"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.episodes << "/" << c.index);
    serveDetail(Json::array({sourceWith("A", c.episodes)}));
    DetailScreen& screen = openAt(c.index);
    const VideoPlayerParameters parameters = screen.playerParameters();
    EXPECT_EQ(parameters.hasPreviousEpisode, c.previous);
    EXPECT_EQ(static_cast<bool>(parameters.onPreviousEpisode), c.previous);
    EXPECT_EQ(parameters.hasNextEpisode, c.next);
    EXPECT_EQ(static_cast<bool>(parameters.onNextEpisode), c.next);
    EXPECT_EQ(parameters.title, QString::fromUtf8(c.title));
    EXPECT_EQ(parameters.videoId, QString::number(videoId));
    EXPECT_EQ(parameters.sourceCode, QStringLiteral("A"));
    EXPECT_TRUE(parameters.autoPlay);
    EXPECT_FALSE(parameters.isLive);
    EXPECT_FALSE(parameters.headers);
  }
}

TEST_F(DetailPlayerSectionTest, HeadersAsTextAndDanmakuFromEverySource) {
  disableAutoPlay();
  Json disabled = sourceWith("qq", 2);
  disabled["is_disabled"] = true;
  Json source = sourceWith("A", 2);
  source["headers"] = {{"X-Number", 5}, {"X-Flag", true}, {"Referer", "https://r.example/"}};
  serveDetailWith([disabled, source](qint64 id) {
    Json detail = detailRecord(id, Json::array({disabled, source}));
    detail["danmaku_source_priority"] = Json::array({"qq"});
    detail["danmaku_api_base"] = "https://danmaku.example/api?url=";
    return detail;
  });
  DetailScreen& screen = openAt(1);
  const VideoPlayerParameters parameters = screen.playerParameters();
  ASSERT_TRUE(parameters.headers);
  EXPECT_EQ(*parameters.headers,
            (MediaHeaders{{"X-Number", "5"}, {"X-Flag", "true"}, {"Referer", "https://r.example/"}}));
  // The disabled source is not offered, but its address names the danmaku.
  EXPECT_EQ(screen.state().playSources.size(), 1u);
  EXPECT_EQ(parameters.danmakuVideoUrl, QStringLiteral("https://media.example/qq/1.m3u8"));
  EXPECT_EQ(parameters.danmakuApiBase, QStringLiteral("https://danmaku.example/api?url="));
  EXPECT_FALSE(parameters.useDanmakuCloudParse);
}

TEST_F(DetailPlayerSectionTest, AnErrorOfAnEarlierEpisodeIsOnlyLogged) {
  serveDetail(Json::array({sourceWith("A", 5)}));
  DetailScreen& screen = openAt(2);
  ASSERT_TRUE(waitPlayerReady(screen));
  const auto thirdEpisodeError = screen.player()->parameters().onPlaybackError;
  router->hold("POST", QStringLiteral("/api/videos/parse-url"));
  run(screen.selectEpisode(3));
  ASSERT_TRUE(screen.state().episodeSwitchLocked);
  thirdEpisodeError(QStringLiteral("播放失败，请稍后重试"));
  EXPECT_TRUE(screen.state().episodeSwitchLocked);
  EXPECT_EQ(snackText(), QString());
  const QStringList lines = detailLog(QStringLiteral("详情页播放错误"));
  ASSERT_EQ(lines.size(), 1);
  const Json fields = fieldsOf(lines.front());
  EXPECT_EQ(fields.value("reason", ""), "stalePlayback");
  EXPECT_EQ(fields.value("episodeIndex", -1), 2);
  EXPECT_EQ(fields.value("currentEpisodeIndex", -1), 3);
  EXPECT_EQ(fields.value("accepted", true), false);
  EXPECT_EQ(fields.value("locked", false), true);

  // The same error of the current episode releases the lock and is shown.
  router->release("POST", QStringLiteral("/api/videos/parse-url"));
  ASSERT_TRUE(waitPlayerReady(screen));
  screen.player()->parameters().onPlaybackError(QStringLiteral("播放失败，请稍后重试"));
  EXPECT_EQ(snackText(), QStringLiteral("播放失败，请稍后重试"));
}

TEST_F(DetailPlayerSectionTest, AParseUrlRefusalReleasesTheLockAndShowsTheFailure) {
  for (const int status : {403, 500}) {
    SCOPED_TRACE(status);
    serveDetail(Json::array({sourceWith("A", 3)}));
    DetailScreen& screen = openAt(0);
    ASSERT_TRUE(waitPlayerReady(screen));
    router->setOverride("POST", QStringLiteral("/api/videos/parse-url"),
                        api_reply::failure(status, status, QStringLiteral("解析服务不可用")));
    run(screen.selectEpisode(1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen.state().episodeSwitchLocked; }, testing::kWaitLimitMs));
    EXPECT_EQ(screen.state().currentEpisodeIndex, 1);
    EXPECT_FALSE(snackText().isEmpty());
    EXPECT_EQ(snackText(), screen.player()->playbackOverlay().errorMessage);
    const QStringList lines = detailLog(QStringLiteral("详情页播放错误"));
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(fieldsOf(lines.back()).value("reason", ""), "playbackError");
    EXPECT_EQ(fieldsOf(lines.back()).value("episodeIndex", -1), 1);
  }
}

// The stream of an episode chosen on the page (opened at 0) breaks at 1:40:
// the retry button takes it up there, so the stored position stays.
TEST_F(DetailPlayerSectionTest, TheRetryAfterAStreamBreakGoesOnWhereItBroke) {
  DetailScreen& screen = openAt(0);
  ASSERT_TRUE(waitPlayerReady(screen));
  run(screen.selectEpisode(1));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !screen.state().episodeSwitchLocked; }, testing::kWaitLimitMs));
  FakeMediaPlayer* engine = fakePlayer(screen);
  ASSERT_TRUE(engine);
  engine->reportDuration(2400s);
  reportPosition(screen, 100000);
  ASSERT_EQ(storedPosition(alice, videoId, 0, 1), Json(100000));

  engine->reportError(QStringLiteral("media playback failed: connection reset"));
  settle(screen);
  VideoPlayerWidget* player = screen.player();
  ASSERT_TRUE(player->playbackOverlay().hasError);
  player->findChild<QPushButton*>(QStringLiteral("playerRetryButton"))->click();
  ASSERT_TRUE(waitPlayerReady(screen));
  engine->reportDuration(2400s);
  settle(screen);
  EXPECT_EQ(player->reportState().resumeTargetMs(), 100000);
  // Playback goes on from wherever the engine now is.
  clock.advance(20s);
  reportPosition(screen, engine->state().position.count() / 1000 + 1000);
  EXPECT_EQ(storedPosition(alice, videoId, 0, 1), Json(101000));
  EXPECT_EQ(historyItemOf(alice, videoId).value("positionMs", Json()), Json(101000));
}

TEST_F(DetailPlayerSectionTest, CompletingTheLastEpisodeSavesAndStops) {
  serveDetail(Json::array({sourceWith("A", 2)}));
  DetailScreen& screen = openAt(1);
  completeMedia(screen, 600000);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return screen.state().watchedEpisodes.contains(QStringLiteral("0:1")) &&
               historyItemOf(alice, videoId).value("positionMs", Json()) == Json(600000) &&
               !storedPosition(alice, videoId, 0, 1);
      }, testing::kWaitLimitMs));
  expectValue(screen.whenSavesIdle());
  EXPECT_EQ(screen.state().currentEpisodeIndex, 1);
  EXPECT_EQ(historyItemOf(alice, videoId).value("durationMs", Json()), Json(600000));
  QStringList refused;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        refused = detailLog(QStringLiteral("详情页下一集拒绝"));
        return !refused.isEmpty();
      }, testing::kWaitLimitMs));
  EXPECT_EQ(fieldsOf(refused.front()).value("reason", ""), "lastEpisode");
  EXPECT_EQ(detailLog(QStringLiteral("详情页播放完成")).size(), 1);
}

TEST_F(DetailPlayerSectionTest, ACompletionAfterASignOutWritesNothingForTheAccount) {
  DetailScreen& screen = openAt(0);
  ASSERT_TRUE(waitPlayerReady(screen));
  // The start's own history entry is in.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !historyItemOf(alice, videoId).is_null(); }, testing::kWaitLimitMs));
  expectValue(screen.whenSavesIdle());
  const std::string historyKey = PlaybackMemoryService::key(alice, QStringLiteral("history_items"));
  const auto historyBefore = stored(historyKey);
  const std::string watchedKey =
      alice.key(QStringLiteral("desktop_watched_episodes_") + QString::number(videoId))
          .toStdString();
  signOut();
  completeMedia(screen, 600000);
  settle(screen);
  QTest::qWait(50);
  expectValue(screen.whenSavesIdle());
  EXPECT_EQ(detailLog(QStringLiteral("详情页播放完成")).size(), 1);
  EXPECT_EQ(stored(historyKey), historyBefore);
  EXPECT_FALSE(stored(watchedKey));
  EXPECT_FALSE(storedPosition(alice, videoId, 0, 0));
}

TEST_F(DetailPlayerSectionTest, TheEndOfAnEpisodeMovesOnToTheNext) {
  DetailScreen& screen = openAt(0);
  completeMedia(screen);
  ASSERT_TRUE(QTest::qWaitFor([&] { return screen.state().currentEpisodeIndex == 1; }, testing::kWaitLimitMs));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !screen.state().episodeSwitchLocked; }, testing::kWaitLimitMs));
  EXPECT_EQ(fakePlayer(screen)->openedMedia()->address, QStringLiteral("https://cdn.test/A/1.m3u8"));
  EXPECT_TRUE(screen.state().watchedEpisodes.contains(QStringLiteral("0:0")));
}

TEST_F(DetailPlayerSectionTest, AFailedSaveAtTheEndOfAnEpisodeIsLoggedAndTheNextStarts) {
  DetailScreen& screen = openAt(0);
  ASSERT_TRUE(waitPlayerReady(screen));
  breakStoreFile(w->windows.folder.storePath());
  completeMedia(screen);
  ASSERT_TRUE(QTest::qWaitFor([&] { return screen.state().currentEpisodeIndex == 1; }, testing::kWaitLimitMs));
  EXPECT_FALSE(detailLog(QStringLiteral("详情页完成保存失败")).isEmpty());
}

}  // namespace
}  // namespace vorn::testing
