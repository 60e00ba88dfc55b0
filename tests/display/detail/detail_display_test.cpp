// The detail page over the real engine (libmpv) in a window on the test
// display: a demo series resolved through the service's parse-url plays its
// first episode to the end and moves on to the second by itself.
#include <QAbstractButton>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <iostream>

#include "app/features/detail/detail_test_support.h"
#include "app/services/player/player_clock.h"
#include "app/theme/app_theme.h"
#include "platform/media/media_engine.h"
#include "support/media/media_clips.h"
#include "support/media/media_http_server.h"
#include "support/wait_limit.h"

namespace vorn::testing {
namespace {

class DetailDisplayTest : public DetailScreenTest {
 protected:
  void SetUp() override {
    DetailScreenTest::SetUp();
    // Each episode's address resolves to a clip of its own on the media server.
    media.addFile(QStringLiteral("/episode-1.mp4"), MediaClips::get().clip50());
    media.addFile(QStringLiteral("/episode-2.mp4"), MediaClips::get().clip15());
    router->setOverride("POST", QStringLiteral("/api/videos/parse-url"),
                        [this](const RecordedRequest& request) {
                          const Json body = Json::parse(request.body.toStdString(), nullptr, false);
                          const QString url = QString::fromStdString(body.value("url", ""));
                          resolved.append(url);
                          Json data = Json::object();
                          data["parsed"] = true;
                          data["parsed_url"] =
                              media.url(QStringLiteral("/episode-%1.mp4").arg(resolved.size()))
                                  .toStdString();
                          return FakeReply::json(ok(data));
                        });
  }

  // A demo series whose first source is free and has two episodes or more.
  qint64 demoSeries() {
    for (const auto* video : catalogue->content().videos()) {
      const Json detail = catalogue->content().detail(*video);
      const Json& sources = detail["play_sources"];
      if (!sources.is_array() || sources.empty()) continue;
      const Json& first = sources[0];
      if (first.value("access_level", "") == "free" && first.value("is_disabled", 0) == 0 &&
          first["episodes"].size() >= 2 && detail.value("heat_month", 0) > 0) {
        return video->id;
      }
    }
    return 0;
  }

  MediaHttpServer media;
  QStringList resolved;

  // The page of a demo series in a window, by default resumed at the last
  // point that still resumes (more than 10 s before the end) of the 50 s clip
  // of its first episode, so that it ends soon.
  DetailScreen& openSeries(qint64 resumeMs = 38000) {
    const qint64 id = demoSeries();
    EXPECT_NE(id, 0);
    DetailScreenServices s = services();
    s.player.createPlayer = [](platform::MediaPlayerConfiguration configuration) {
      configuration.audioOutput = QStringLiteral("null");
      return createEnginePlayer(std::move(configuration));
    };
    s.player.clock = std::make_shared<SystemPlayerClock>();
    // The lock a selection holds until its media reports opens by that report
    // here: its time limit lies far beyond every wait of these tests.
    s.episodeLockLimit = std::chrono::minutes(10);
    window.setPalette(AppTheme::qtPalette(theme.theme()));
    window.setStyleSheet(AppTheme::styleSheet(theme.theme()));
    window.resize(1280, 720);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    page = std::make_unique<DetailScreen>(
        s, Json{{"vod_id", id}, {"episodeIndex", 0}, {"positionMs", resumeMs}}, [] {}, [](Json) {},
        []() -> QCoro::Task<void> { co_return; });
    layout->addWidget(page.get());
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    return *page;
  }
  bool playingPast(DetailScreen& screen, qint64 ms) {
    return QTest::qWaitFor(
        [&] { return screen.player() && screen.player()->reportState().positionMs() > ms; }, 30000);
  }

  QWidget window;
};

TEST_F(DetailDisplayTest, ASeriesPlaysItsFirstEpisodeToTheEndAndMovesOn) {
  DetailScreen& screen = openSeries();
  ASSERT_TRUE(playingPast(screen, 38000));
  QTest::qWait(300);
  const QString path = QDir::temp().filePath(QStringLiteral("vorn-detail-playing.png"));
  ASSERT_TRUE(window.screen()->grabWindow(window.winId()).save(path));
  std::cout << "detail page while playing: " << path.toStdString() << std::endl;
  EXPECT_TRUE(page->findChild<QWidget*>(QStringLiteral("detailHeat")));
  EXPECT_TRUE(page->findChild<QWidget*>(QStringLiteral("detailChipPlayCount")));

  ASSERT_TRUE(QTest::qWaitFor([&] { return screen.state().currentEpisodeIndex == 1; }, 30000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !screen.state().episodeSwitchLocked; }, 30000));
  ASSERT_TRUE(playingPast(screen, 0));
  ASSERT_EQ(resolved.size(), 2);
  const Json episodes = screen.state().episodes;
  EXPECT_EQ(resolved[0], QString::fromStdString(episodes[0].value("url", "")));
  EXPECT_EQ(resolved[1], QString::fromStdString(episodes[1].value("url", "")));
  EXPECT_TRUE(screen.state().watchedEpisodes.contains(QStringLiteral("0:0")));
  EXPECT_EQ(detailLog(QStringLiteral("详情页下一集请求")).size(), 1);
  page.reset();
}

// The next episode's media is refused: the page shows the player's failure
// and lets the user choose again.
TEST_F(DetailDisplayTest, ANextEpisodeWhoseMediaFailsReleasesTheLock) {
  media.setStatus(QStringLiteral("/episode-2.mp4"), 500);
  DetailScreen& screen = openSeries();
  ASSERT_TRUE(playingPast(screen, 38000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return screen.state().currentEpisodeIndex == 1; }, 30000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !snackText().isEmpty(); }, testing::kWaitLimitMs));
  EXPECT_FALSE(screen.state().episodeSwitchLocked);
  EXPECT_EQ(snackText(), screen.player()->playbackOverlay().errorMessage);
  const QStringList lines = detailLog(QStringLiteral("详情页播放错误"));
  ASSERT_FALSE(lines.isEmpty());
  EXPECT_EQ(fieldsOf(lines.front()).value("reason", ""), "playbackError");
  page.reset();
}

// The service refuses the second episode's address while the first plays on
// under the failure panel: what is saved, by its positions and by the exit
// save, stays the first episode's.
TEST_F(DetailDisplayTest, AFailedSwitchKeepsTheProgressOfTheEpisodePlayingOn) {
  media.addFile(QStringLiteral("/episode-1.mp4"), MediaClips::get().clip50());
  DetailScreen& screen = openSeries(20000);
  ASSERT_TRUE(playingPast(screen, 20000));
  const AuthSession guest = owner();
  const QString id = screen.getVideoId();
  ASSERT_TRUE(QTest::qWaitFor([&] { return storedPosition(guest, id.toLongLong(), 0, 0).has_value(); }, testing::kWaitLimitMs));
  router->setOverride("POST", QStringLiteral("/api/videos/parse-url"),
                      api_reply::failure(503, 503, QStringLiteral("解析服务不可用")));
  QWidget* slot = page->findChild<QWidget*>(QStringLiteral("detailEpisodePreviewSlot"));
  ASSERT_TRUE(slot);
  auto* second = slot->findChild<QAbstractButton*>(QStringLiteral("episodeTile1"));
  ASSERT_TRUE(second);
  QTest::mouseClick(second, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return screen.player()->playbackOverlay().hasError; }, testing::kWaitLimitMs));
  ASSERT_EQ(screen.state().currentEpisodeIndex, 1);
  // Half a second more of the first episode underneath, past the save throttle.
  const qint64 failedAt = screen.player()->reportState().positionMs();
  clock.advance(std::chrono::seconds(20));
  ASSERT_TRUE(playingPast(screen, failedAt + 500));
  expectValue(exitSync->syncCurrentPlayback());
  expectValue(screen.whenSavesIdle());
  EXPECT_FALSE(storedPosition(guest, id.toLongLong(), 0, 1));
  EXPECT_EQ(valueOf(mainMemory().getLastPlayedInfo(id, guest)),
            (PlaybackMemoryService::LastPlayed{0, 0}));
  EXPECT_EQ(historyItemOf(guest, id.toLongLong()).value("episodeIndex", ""), "0");
  page.reset();
}

// The first episode, playing on under the failure panel of the second,
// chosen again: the panel goes, it plays on where it was (no reload), and its
// positions are saved again.
TEST_F(DetailDisplayTest, TheEpisodePlayingOnUnderAFailedSwitchIsTakenUpWhenChosenAgain) {
  media.addFile(QStringLiteral("/episode-1.mp4"), MediaClips::get().clip50());
  DetailScreen& screen = openSeries(20000);
  ASSERT_TRUE(playingPast(screen, 20000));
  const AuthSession guest = owner();
  const qint64 id = screen.getVideoId().toLongLong();
  router->setOverride("POST", QStringLiteral("/api/videos/parse-url"),
                      api_reply::failure(503, 503, QStringLiteral("解析服务不可用")));
  const auto tile = [this](const char* name) {
    QWidget* slot = page->findChild<QWidget*>(QStringLiteral("detailEpisodePreviewSlot"));
    return slot ? slot->findChild<QAbstractButton*>(QString::fromLatin1(name)) : nullptr;
  };
  ASSERT_TRUE(tile("episodeTile1"));
  QTest::mouseClick(tile("episodeTile1"), Qt::LeftButton);
  VideoPlayerWidget* player = screen.player();
  ASSERT_TRUE(QTest::qWaitFor([&] { return player->playbackOverlay().hasError; }, testing::kWaitLimitMs));
  const qint64 failedAt = player->reportState().positionMs();

  ASSERT_TRUE(tile("episodeTile0"));
  QTest::mouseClick(tile("episodeTile0"), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return player->playbackOverlay().isReady; }, testing::kWaitLimitMs));
  EXPECT_FALSE(player->playbackOverlay().hasError);
  EXPECT_EQ(screen.state().currentEpisodeIndex, 0);
  EXPECT_GE(player->reportState().positionMs(), failedAt);
  clock.advance(std::chrono::seconds(20));
  ASSERT_TRUE(playingPast(screen, failedAt + 500));
  expectValue(exitSync->syncCurrentPlayback());
  expectValue(screen.whenSavesIdle());
  const std::optional<Json> saved = storedPosition(guest, id, 0, 0);
  ASSERT_TRUE(saved && saved->is_number_integer());
  EXPECT_GT(saved->get<qint64>(), failedAt);
  EXPECT_EQ(valueOf(mainMemory().getLastPlayedInfo(QString::number(id), guest)),
            (PlaybackMemoryService::LastPlayed{0, 0}));
  page.reset();
}

}  // namespace
}  // namespace vorn::testing
