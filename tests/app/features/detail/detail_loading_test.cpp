#include <QScopeGuard>

#include "app/features/detail/detail_test_support.h"
#include "app/utils/safe_error.h"
#include "support/wait_limit.h"

namespace vorn::testing {
namespace {

class DetailLoadingTest : public DetailScreenTest {};

TEST_F(DetailLoadingTest, TheIdComesFromTheVideoMapAndABadOneSendsNoRequest) {
  DetailScreen& underData = openLoaded(Json::parse(R"({"data": {"vod_id": 1003}})"));
  ASSERT_TRUE(underData.state().detail);
  EXPECT_EQ(underData.state().detail->value("vod_name", ""), "纸飞机与北风");
  EXPECT_EQ(requestsTo("/api/videos/1003"), 1);

  struct Case {
    const char* video;
    QString error;
  };
  const Case cases[] = {
      {R"({"vod_id": "abc"})", safeErrorMessage(platform::StateError("video id invalid"),
                                                 SafeErrorKind::validation)},
      {R"({})", safeErrorMessage(platform::StateError("video id missing"),
                                 SafeErrorKind::configuration)},
  };
  for (const Case& c : cases) {
    DetailScreen& screen = openPage(Json::parse(c.video));
    ASSERT_TRUE(waitLoaded(screen)) << c.video;
    EXPECT_EQ(screen.state().errorMessage, c.error) << c.video;
    EXPECT_FALSE(screen.state().detail);
    EXPECT_EQ(label("detailErrorMessage")->text(), c.error);
  }
  EXPECT_EQ(sealed.innerRequestsTo(QStringLiteral("/api/videos/abc")).size(), 0);
}

TEST_F(DetailLoadingTest, ARefusedRequestIsAskedOnceMoreAfter350Ms) {
  const QString firstText = QStringLiteral("请求校验失败：签名过期");
  struct Case {
    int refusals;
    bool loads;
  };
  for (const Case c : {Case{1, true}, Case{2, false}}) {
    int calls = 0;
    router->setOverride("GET", QStringLiteral("/api/videos/{id}"),
                        [&calls, c](const RecordedRequest&) {
                          if (++calls <= c.refusals) {
                            return FakeReply::json(
                                {{"code", 4001}, {"msg", "签名过期"}, {"data", nullptr}});
                          }
                          return FakeReply::json(ok(detailRecord(1003, Json::array())));
                        });
    delays.clear();
    DetailScreen& screen = openPage(videoMap(1003));
    ASSERT_TRUE(waitLoaded(screen));
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(delays, std::vector<qint64>{350});
    if (c.loads) {
      EXPECT_TRUE(screen.state().detail);
      EXPECT_FALSE(screen.state().errorMessage);
    } else {
      EXPECT_FALSE(screen.state().detail);
      EXPECT_EQ(screen.state().errorMessage,
                safeErrorMessage(platform::Error(firstText), SafeErrorKind::network));
    }
  }
}

TEST_F(DetailLoadingTest, OtherFailuresShowTheirTextOnce) {
  DetailScreen& screen = openLoaded(videoMap(999999));
  EXPECT_EQ(screen.state().errorMessage,
            QStringLiteral("加载详情失败: 视频不存在或已下架 (code=404)"));
  EXPECT_TRUE(delays.empty());
}

TEST_F(DetailLoadingTest, ADetailThatArrivesAfterTheAccountChangedIsLoadedAgainForTheNewOne) {
  keepHeldRequestsWaiting();
  const QString route = QStringLiteral("/api/videos/{id}");
  router->setOverride("GET", route,
                      FakeReply::json(ok(detailRecord(1003, Json::array({sourceWith("A", 2)})))));
  // The reply waits until the account has changed, however long the sign-in takes.
  router->hold("GET", route);
  const auto releaseHold = qScopeGuard([&] { router->release("GET", route); });
  DetailScreen& screen = openPage(videoMap(1003));
  ASSERT_TRUE(QTest::qWaitFor([&] { return requestsTo("/api/videos/1003") == 1; }, testing::kWaitLimitMs));
  const AuthSession alice = signInAs(QStringLiteral("alice"));
  EXPECT_EQ(screen.state().owner, alice);
  ASSERT_TRUE(QTest::qWaitFor([&] { return requestsTo("/api/videos/1003") == 2; }, testing::kWaitLimitMs));
  router->release("GET", route);
  ASSERT_TRUE(waitLoaded(screen));
  EXPECT_FALSE(screen.state().errorMessage);
  EXPECT_EQ(screen.state().owner, alice);
  EXPECT_EQ(screen.state().playSources.size(), 1u);
  const QList<RecordedRequest> loads = requests("/api/videos/1003");
  ASSERT_EQ(loads.size(), 2);
  EXPECT_TRUE(loads[0].header("Authorization").isEmpty());
  EXPECT_FALSE(loads[1].header("Authorization").isEmpty());
}

// Where a page starts, from the history, the hand-over of the main window
// and the last-played values.
TEST_F(DetailLoadingTest, ResumeChoice) {
  serveDetail(Json::array({sourceWith("A", 4)}));
  const AuthSession alice = signInAs(QStringLiteral("alice"));
  setStored("desktop_auto_play", false);
  struct Case {
    const char* name;
    std::optional<std::pair<qint64, qint64>> history;  // episode 1: position, duration
    const char* handOver;
    qint64 episode;
    qint64 resume;
  };
  const Case cases[] = {
      {"the hand-over wins", std::pair{600000, 1200000},
       R"({"episodeIndex": 2, "positionMs": 100000, "durationMs": 1200000})", 2, 100000},
      {"a hand-over near its end does not", std::pair{600000, 1200000},
       R"({"episodeIndex": 2, "positionMs": 1195000, "durationMs": 1200000})", 1, 600000},
      {"a short history gives way to the last played", std::pair{3000, 1200000}, "{}", 3, 70000},
      {"no history: the last played", std::nullopt, "{}", 3, 70000},
      {"an episode beyond the list starts at 0", std::nullopt, R"({"episode_index": "9"})", 0, 0},
  };
  qint64 id = 7000;
  for (const Case& c : cases) {
    ++id;
    const QString video = QString::number(id);
    if (c.history) {
      expectValue(mainMemory().addToHistory(
          historyEntry(video, 0, 1, c.history->first, c.history->second), alice));
    }
    expectValue(mainMemory().saveLastPlayedInfo(video, 0, 3, alice));
    expectValue(mainMemory().savePlayPosition(video, 0, 3, 70000, alice));
    Json map = Json::parse(c.handOver);
    map["vod_id"] = id;
    DetailScreen& screen = openLoaded(map);
    EXPECT_EQ(screen.state().currentEpisodeIndex, c.episode) << c.name;
    EXPECT_EQ(screen.state().resumePositionMs, c.resume) << c.name;
    EXPECT_EQ(screen.state().currentPositionMs, c.resume) << c.name;
  }

  // A stored position of 5 s or less is not resumed.
  expectValue(mainMemory().savePlayPosition(QStringLiteral("7900"), 0, 0, 5000, alice));
  EXPECT_EQ(openLoaded(videoMap(7900)).state().resumePositionMs, 0);
}

TEST_F(DetailLoadingTest, EnabledSourcesAndTheRememberedOne) {
  Json disabled = sourceWith("A", 1);
  disabled["is_disabled"] = 1;
  Json kept = sourceWith("B", 1);
  kept["is_disabled"] = "true";
  serveDetail(Json::array({disabled, kept, sourceWith("C", 1), "not a source"}));
  struct Case {
    const char* handOver;
    qint64 index;
  };
  const Case cases[] = {{R"({"vod_id": 1, "sourceCode": "C"})", 1},
                        {R"({"vod_id": 2, "sourceIndex": 1})", 0},
                        {R"({"vod_id": 3, "source_index": 2})", 1},
                        {R"({"vod_id": 4, "sourceIndex": 5})", 0}};
  for (const Case& c : cases) {
    DetailScreen& screen = openLoaded(Json::parse(c.handOver));
    EXPECT_EQ(screen.state().playSources.size(), 2u) << c.handOver;
    EXPECT_EQ(screen.state().currentSourceIndex, c.index) << c.handOver;
  }
}

TEST_F(DetailLoadingTest, NoEpisodesMeansNoEpisodeAndNoStart) {
  Json empty = sourceWith("A", 0);
  serveDetail(Json::array({empty}));
  DetailScreen& screen = openLoaded(videoMap(8001));
  EXPECT_EQ(screen.state().currentEpisodeIndex, -1);
  EXPECT_FALSE(screen.state().isPlaying);
  EXPECT_FALSE(screen.state().autoPlayInProgress);
  EXPECT_TRUE(label("detailPosterHint"));
  EXPECT_FALSE(button("detailPlayButton"));
}

TEST_F(DetailLoadingTest, VarietyShowsPageEpisodesByFive) {
  serveDetail(Json::array({sourceWith("A", 20)}), "综艺");
  setStored("desktop_auto_play", false);
  DetailScreen& screen = openLoaded(Json::parse(R"({"vod_id": 8100, "episodeIndex": 12})"));
  EXPECT_TRUE(screen.isVariety());
  EXPECT_EQ(screen.episodePageSize(), 5);
  EXPECT_EQ(screen.state().episodePage, 2);
}

TEST_F(DetailLoadingTest, ThePageHoldsTheWindowSlotsUntilItGoes) {
  DetailScreen& first = openLoaded(videoMap(1003));
  EXPECT_EQ(activeDetailPage.data(), &first);
  EXPECT_TRUE(exitSync->hasActivePlaybackSaver());
  page.reset();
  EXPECT_FALSE(activeDetailPage);
  EXPECT_FALSE(exitSync->hasActivePlaybackSaver());

  // A page that is no longer the window's leaves the newer one's slots alone.
  auto older = std::make_unique<DetailScreen>(services(), videoMap(1003), [] {}, [](Json) {},
                                              []() -> QCoro::Task<void> { co_return; });
  DetailScreen& newer = openPage(videoMap(1003));
  older.reset();
  EXPECT_EQ(activeDetailPage.data(), &newer);
  EXPECT_TRUE(exitSync->hasActivePlaybackSaver());
  EXPECT_TRUE(waitSettled(newer));
}

// Demo video 1003 as a guest: it starts by itself on the free source, each
// playback counts one view, and the fourth start is refused.
TEST_F(DetailLoadingTest, AGuestWatchesTheDemoUntilTheFreeViewsAreUsed) {
  for (int view = 1; view <= 3; ++view) {
    DetailScreen& screen = openLoaded(videoMap(1003));
    ASSERT_TRUE(screen.state().isPlaying) << view;
    EXPECT_EQ(screen.state().currentSourceIndex, 0);
    EXPECT_EQ(screen.state().playSources[0].value("access_level", ""), "free");
    ASSERT_TRUE(fakePlayer(screen));
    // The episode's address, resolved by the service's parse-url.
    const auto target = catalogue->content().resolve(
        QString::fromStdString(screen.state().episodes[0].value("url", "")));
    ASSERT_TRUE(target);
    EXPECT_EQ(fakePlayer(screen)->openedMedia()->address,
              catalogue->content().mediaUrl(target->clip));
    for (qint64 at : {400, 800, 1200, 1600}) reportPosition(screen, at);
    ASSERT_TRUE(QTest::qWaitFor([&] { return stored("guest_free_used") == Json(view); }, testing::kWaitLimitMs))
        << view;
  }
  DetailScreen& refused = openLoaded(videoMap(1003));
  EXPECT_FALSE(refused.state().isPlaying);
  ASSERT_TRUE(refused.state().permissionMessage);
  EXPECT_EQ(label("permissionTitle")->text(), QStringLiteral("观看次数已用完"));
  EXPECT_EQ(label("permissionMessage")->text(),
            QStringLiteral("您当前没有观看权限\n当前剩余观看次数：0 次\n看1次广告即可获得5次观看权限。"));
  EXPECT_EQ(overlayButtons(), QStringList({"permissionUnlockButton", "permissionCloseButton"}));
}

}  // namespace
}  // namespace vorn::testing
