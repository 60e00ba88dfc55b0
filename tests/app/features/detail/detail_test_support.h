// A detail page in a player window over the two-window fixtures: its API
// client, sessions, playback memory and cloud synchronisation talk to the
// service's catalogue on loopback through the sealed transport, its
// preference writes and history changes are relayed to the main window, and
// its player component resolves addresses through the catalogue's parse-url
// and plays them in FakeMediaPlayers on a hand-moved player clock.
#pragma once

#include <gtest/gtest.h>

#include <QPushButton>
#include <QLabel>
#include <QTest>
#include <chrono>
#include <memory>
#include <vector>

#include "app/features/detail/detail_screen.h"
#include "app/services/cache/network_image_cache.h"
#include "app/services/playback/playback_exit_sync_service.h"
#include "app/services/player/player_release_queue.h"
#include "app/services/player/video_player_service.h"
#include "app/services/sync/sync_test_support.h"
#include "app/theme/theme_controller.h"
#include "app/ui/snack_bar.h"
#include "app/features/player/player_test_support.h"
#include "app/features/player/video_player_widget.h"
#include "platform/async/completion.h"
#include "support/media/await_within.h"
#include "support/media/fake_media_player.h"

namespace vorn::testing {

using namespace std::chrono_literals;

// A detail record with the given sources, as the service sends it.
inline Json detailRecord(qint64 id, Json sources, const char* type = "电视剧") {
  Json detail = Json::object();
  detail["vod_id"] = id;
  detail["vod_name"] = "测试影片";
  detail["vod_pic"] = "https://img.example/poster.png";
  detail["type_name"] = type;
  detail["play_sources"] = std::move(sources);
  return detail;
}

// A source with `episodes` playable episodes.
inline Json sourceWith(const char* code, int episodes, const char* level = "free") {
  Json source = Json::object();
  source["source_code"] = code;
  source["source_name"] = code;
  source["access_level"] = level;
  Json list = Json::array();
  for (int index = 0; index < episodes; ++index) {
    Json episode = Json::object();
    episode["name"] = QStringLiteral("第%1集").arg(index + 1).toStdString();
    episode["url"] = QStringLiteral("https://media.example/%1/%2.m3u8")
                         .arg(QString::fromLatin1(code))
                         .arg(index)
                         .toStdString();
    list.push_back(std::move(episode));
  }
  source["episodes"] = std::move(list);
  return source;
}

inline QCoro::Task<void> waitForGate(platform::Completion<void> gate) { co_await gate; }

class DetailScreenTest : public CloudSyncTest {
 public:
  void SetUp() override {
    CloudSyncTest::SetUp();
    useCatalogue(ServiceCatalogue::demo(service.baseUrl()));
    prepareWindows();
  }

  void TearDown() override {
    page.reset();
    awaitWithin(releaseQueue->waitForDesktopVideoPlayersDisposed(), 10s);
    exitSync.reset();
    CloudSyncTest::TearDown();
  }

  // Every episode address resolves to "https://cdn.test/" and its last part;
  // those `refused` names the service refuses ("解析服务不可用", 503).
  void serveParseUrl(std::function<bool(const QString& url)> refused = {}) {
    router->setOverride("POST", QStringLiteral("/api/videos/parse-url"),
                        [this, refused](const RecordedRequest& request) {
                          ++parseRequests;
                          const Json body = Json::parse(request.body.toStdString(), nullptr, false);
                          const QString url =
                              QString::fromStdString(body.value("url", std::string()));
                          if (refused && refused(url)) {
                            return api_reply::failure(503, 503, QStringLiteral("解析服务不可用"));
                          }
                          Json data = Json::object();
                          data["parsed"] = true;
                          data["parsed_url"] =
                              ("https://cdn.test/" + url.section(u'/', -2)).toStdString();
                          return FakeReply::json(ok(data));
                        });
  }

  void prepareWindows() {
    w->windows.main.auth->setVipStatusSource(w->mainApi->api.get());
    w->windows.player.auth->setVipStatusSource(w->playerApi->api.get());
    exitSync = std::make_unique<PlaybackExitSyncService>(*w->windows.player.preferences);
  }

  DetailScreenServices services() {
    DetailScreenServices s;
    s.api = w->playerApi->api.get();
    s.auth = w->windows.player.auth.get();
    s.preferences = w->windows.player.preferences.get();
    s.playbackMemory = w->memories->player.get();
    s.cloudSync = w->playerSync.get();
    s.exitSync = exitSync.get();
    s.log = w->windows.player.log.get();
    s.theme = &theme;
    s.images = &images;
    s.activeDetailPage = &activeDetailPage;
    s.searchToken = &searchToken;
    s.clock = clock.function();
    s.delay = [this](std::chrono::milliseconds wait) {
      delays.push_back(wait.count());
      return platform::delay(1ms);
    };
    s.player.createPlayer = immediateMediaPlayers([this](const platform::MediaPlayerConfiguration&) {
      auto engine = std::make_shared<FakeMediaPlayer>();
      enginePlayers.push_back(engine);
      return std::shared_ptr<platform::MediaPlayer>(engine);
    });
    s.player.clock = playerClock;
    s.player.log = playerLog;
    s.player.playerService = std::make_shared<VideoPlayerService>(*w->playerApi->api, playerLog);
    s.player.releaseQueue = releaseQueue;
    s.player.readHardwareDecode = []() -> QCoro::Task<bool> { co_return false; };
    s.player.theme = &theme;
    return s;
  }

  DetailScreen& openPage(Json video) {
    page.reset();
    page = std::make_unique<DetailScreen>(
        services(), std::move(video), [this] { ++backCalls; },
        [this](Json opened) { openedVideos.push_back(std::move(opened)); },
        [this]() -> QCoro::Task<void> { return loginPage(); });
    return *page;
  }

  // The page ends loading, with the detail or with an error.
  bool waitLoaded(DetailScreen& screen) {
    return QTest::qWaitFor([&] { return !screen.state().isLoading || screen.state().errorMessage; },
                           5000);
  }
  // Loaded, and the automatic start (if any) has ended.
  bool waitSettled(DetailScreen& screen) {
    if (!waitLoaded(screen)) return false;
    return QTest::qWaitFor([&] { return !screen.state().autoPlayInProgress; }, 5000);
  }

  DetailScreen& openLoaded(Json video) {
    DetailScreen& screen = openPage(std::move(video));
    EXPECT_TRUE(waitSettled(screen));
    return screen;
  }

  // Every video id of the demo gets this detail record, with its own id; the
  // episode addresses resolve through serveParseUrl().
  void serveDetail(Json sources, const char* type = "电视剧") {
    serveParseUrl();
    router->setOverride("GET", QStringLiteral("/api/videos/{id}"),
                        [sources, type](const RecordedRequest& request) {
                          const qint64 id = request.path.section(u'/', -1).toLongLong();
                          return FakeReply::json(ok(detailRecord(id, sources, type)));
                        });
  }

  // Every video id gets the record `make` gives for it.
  void serveDetailWith(std::function<Json(qint64 id)> make) {
    serveParseUrl();
    router->setOverride("GET", QStringLiteral("/api/videos/{id}"),
                        [make](const RecordedRequest& request) {
                          const qint64 id = request.path.section(u'/', -1).toLongLong();
                          return FakeReply::json(ok(make(id)));
                        });
  }
  NetworkImageCache images;
  void disableAutoPlay() { setStored("desktop_auto_play", false); }

  // The page's log lines with this message.
  QStringList detailLog(const QString& message) {
    return linesWith(w->windows.logLines(), message);
  }
  // The page's snack-bar message, "" when none was shown.
  QString snackText() {
    if (!page) return QString();
    // A shown bar is drawn in the page's window, over the page.
    for (const SnackBar* bar : page->window()->findChildren<SnackBar*>()) {
      if (bar->area() == page.get()) return bar->text();
    }
    return QString();
  }
  // The engine player reports reaching the end of its media, once the
  // component takes completions again after its last switch.
  void completeMedia(DetailScreen& screen, qint64 durationMs = 600000) {
    FakeMediaPlayer* engine = fakePlayer(screen);
    ASSERT_TRUE(engine);
    engine->reportDuration(std::chrono::milliseconds(durationMs));
    engine->reportPosition(std::chrono::milliseconds(durationMs / 2));
    settle(screen);
    playerClock->advance(2100ms);
    engine->reportCompleted(true);
  }
  // Runs a page operation to its end.
  void run(QCoro::Task<void> task) { expectValue(std::move(task)); }

  static Json videoMap(qint64 id) { return Json{{"vod_id", id}}; }

  // Both windows signed in as a new account; VIP until next year when asked.
  AuthSession signInAs(const QString& name, bool vip = false) {
    Account& account = catalogue->accounts().addAccount(name, QStringLiteral("secret-") + name);
    if (vip) account.vipExpiresAt = QDateTime::currentDateTimeUtc().addYears(1);
    userIds[name] = account.id;
    signInWith(catalogue->accounts().issueTokens(account.id));
    return owner();
  }
  void signInWith(const TokenPair& tokens) {
    expectValue(w->windows.main.auth->saveTokens(tokens.accessToken, tokens.refreshToken));
    expectValue(w->windows.player.auth->reloadFromStorage(true));
    signedInWith = tokens;
  }
  void signOut() {
    expectValue(w->windows.main.auth->clearSessionIfCurrent(owner()));
    expectValue(w->windows.player.auth->reloadFromStorage(true));
  }

  // The player component has opened its media and passes reports on. The
  // limit leaves room for a fully loaded machine: a working page is far quicker.
  bool waitPlayerReady(DetailScreen& screen, int limitMs = 30000) {
    return QTest::qWaitFor(
        [&] {
          VideoPlayerWidget* player = screen.player();
          if (!player) return false;
          const VideoPlayerSwitchState& switching = player->switchState();
          return player->state()._player && switching.readyForEvents() && !switching.isSwitching();
        },
        limitMs);
  }
  // The engine player of the page's component, once its media is open.
  FakeMediaPlayer* fakePlayer(DetailScreen& screen) {
    if (!waitPlayerReady(screen)) return nullptr;
    return static_cast<FakeMediaPlayer*>(screen.player()->state()._player.get());
  }

  // A report of the page's engine player, and the work it started.
  void reportPosition(DetailScreen& screen, qint64 ms) {
    fakePlayer(screen)->reportPosition(std::chrono::milliseconds(ms));
    settle(screen);
  }
  void settle(DetailScreen& screen) {
    QTest::qWait(20);
    expectValue(screen.whenSavesIdle());
  }

  std::optional<Json> storedPosition(const AuthSession& who, qint64 id, int source, int episode) {
    return stored(PlaybackMemoryService::key(
        who, QStringLiteral("position_%1_%2_%3").arg(id).arg(source).arg(episode)));
  }
  Json historyOf(const AuthSession& who) { return valueOf(mainMemory().getHistory(who)); }
  Json historyItemOf(const AuthSession& who, qint64 id) {
    for (const Json& entry : historyOf(who)) {
      if (entry.value("videoId", "") == std::to_string(id)) return entry;
    }
    return nullptr;
  }
  void setStored(const std::string& key, Json value) {
    expectValue(w->windows.main.preferences->set(key, std::move(value), std::nullopt));
  }

  QLabel* label(const char* name) { return page->findChild<QLabel*>(QString::fromLatin1(name)); }
  QPushButton* button(const char* name) {
    return page->findChild<QPushButton*>(QString::fromLatin1(name));
  }
  QStringList overlayButtons() {
    QStringList names;
    for (const char* name : {"permissionLoginButton", "permissionMobileButton",
                             "permissionRefreshVipButton", "permissionUnlockButton",
                             "permissionCloseButton"}) {
      if (button(name)) names.append(QString::fromLatin1(name));
    }
    return names;
  }

  QCoro::Task<void> loginPage() {
    ++loginPagesOpened;
    co_return;
  }

  ThemeController theme;
  std::shared_ptr<ManualPlayerClock> playerClock = std::make_shared<ManualPlayerClock>();
  std::shared_ptr<RecordingPlayerLog> playerLog = std::make_shared<RecordingPlayerLog>();
  std::shared_ptr<PlayerReleaseQueue> releaseQueue = std::make_shared<PlayerReleaseQueue>(playerLog);
  std::vector<std::shared_ptr<FakeMediaPlayer>> enginePlayers;
  int parseRequests = 0;
  QPointer<QWidget> activeDetailPage;
  std::unique_ptr<PlaybackExitSyncService> exitSync;
  std::vector<qint64> delays;
  int loginPagesOpened = 0;
  int backCalls = 0;
  std::vector<Json> openedVideos;
  std::optional<QString> searchToken;
  TokenPair signedInWith;
  std::unique_ptr<DetailScreen> page;
};

}  // namespace vorn::testing
