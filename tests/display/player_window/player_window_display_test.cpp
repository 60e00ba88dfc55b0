// Both windows through the real start-up on the test display, against the
// demo catalogue behind the sealed transport: the main window opens a demo
// video in the player window, whose detail page plays it on libmpv; a second
// open switches the page over the channel's "set_video"; "close_and_stop"
// ends the player window while the main window stays.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>

#include "app/app_context.h"
#include "app/features/detail/detail_screen.h"
#include "app/features/shell/main_screen.h"
#include "app/features/player_window/player_window_app.h"
#include "app/features/player_window/player_window_screen.h"
#include "app/features/shell/zelk_desktop_app.h"
#include "app/services/playback/playback_memory_service.h"
#include "app/services/session/auth_service.h"
#include "app/services/sync/cloud_sync_service.h"
#include "app/services/windows/player_window_service.h"
#include "app/startup.h"
#include "app/features/player/video_player_widget.h"
#include "platform/core/errors.h"
#include "platform/engine/engine.h"
#include "platform/windows/window_registry.h"
#include "support/catalogue/api_reply.h"
#include "support/catalogue/catalogue_router.h"
#include "support/catalogue/service_catalogue.h"
#include "support/fake_service.h"
#include "support/key_exchange_peer.h"
#include "support/media/await_within.h"
#include "support/media/media_clips.h"
#include "support/media/media_http_server.h"
#include "support/sealed_transport_peer.h"

namespace vorn::testing {
namespace {

using platform::WindowRegistry;

// Generous under a loaded machine: each wait ends as soon as its event comes.
constexpr int kWindowLimitMs = 30000;
constexpr int kPlaybackLimitMs = 30000;

class PlayerWindowDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(service.listen());
    catalogue = ServiceCatalogue::demo(service.baseUrl());
    router = std::make_unique<CatalogueRouter>(*catalogue);
    router->installPlainRoutes(service);
    sealed.setRouter([this](const RecordedRequest& request) { return router->handle(request); });
    // Every episode plays the short test clip from the media server.
    media.addFile(QStringLiteral("/clip.mp4"), MediaClips::get().clip15());
    router->setOverride("POST", QStringLiteral("/api/videos/parse-url"),
                        [this](const RecordedRequest&) {
                          Json data = Json::object();
                          data["parsed"] = true;
                          data["parsed_url"] = media.url(QStringLiteral("/clip.mp4")).toStdString();
                          return api_reply::ok(data);
                        });
    // The web engine's sandbox refuses root; software rendering on Xvfb.
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    qputenv("VORN_APP_SUPPORT_DIR", support.path().toUtf8());
    qputenv("VORN_CONFIG_URL", service.configUrl().toUtf8());
    registry().setEngineStarter([](platform::Engine* engine) {
      StartupOptions options;  // the desktop's own tray, displays and players
      options.platform.exitProcess = [](int) {};
      // No cover to sit out once the home page is in.
      options.platform.mainScreen.limits.minimumCover = std::chrono::milliseconds(0);
      startApplication(engine, std::move(options));
    });
  }
  void TearDown() override {
    registry().closeAll();
    registry().setEngineStarter(nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    qunsetenv("VORN_APP_SUPPORT_DIR");
    qunsetenv("VORN_CONFIG_URL");
  }

  static WindowRegistry& registry() { return WindowRegistry::instance(); }
  static AppContext* contextOf(int id) {
    platform::Engine* engine = registry().engine(id);
    return engine ? engine->findChild<AppContext*>(QString(), Qt::FindDirectChildrenOnly)
                  : nullptr;
  }

  // The main window, shown and past its start-up cover, as a user meets it.
  int openMainWindow() {
    const int id = registry().createWindow(QString());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
          platform::Engine* engine = registry().engine(id);
          auto* root = engine ? qobject_cast<ZelkDesktopApp*>(engine->rootWidget()) : nullptr;
          auto* screen = root ? root->findChild<MainScreen*>() : nullptr;
          return screen && screen->isStartupReady() && registry().window(id)->isVisible();
        },
        kWindowLimitMs));
    return id;
  }

  // The main window's open. The player window answers once its own start-up
  // has installed its screen: the open's calls wait for that, however loaded
  // the machine, so the first open succeeds.
  static void open(PlayerWindowService& windows, const Json& video) {
    awaitWithin(windows.open(video), std::chrono::milliseconds(kWindowLimitMs));
  }

  static std::optional<int> playerWindowId() {
    for (const auto& window : registry().windows()) {
      if (PlayerWindowService::isPlayerWindow(window.launchText)) return window.id;
    }
    return std::nullopt;
  }
  static PlayerWindowScreen* playerScreen() {
    const std::optional<int> id = playerWindowId();
    platform::Engine* engine = id ? registry().engine(*id) : nullptr;
    auto* root = engine ? qobject_cast<PlayerWindowApp*>(engine->rootWidget()) : nullptr;
    return root ? root->screen() : nullptr;
  }
  static DetailScreen* playerPage() {
    PlayerWindowScreen* screen = playerScreen();
    return screen ? qobject_cast<DetailScreen*>(screen->page()) : nullptr;
  }
  // The player window's page is the video's and its player has moved on.
  static bool pagePlays(qint64 videoId) {
    return QTest::qWaitFor(
        [&] {
          PlayerWindowScreen* screen = playerScreen();
          DetailScreen* page = playerPage();
          return screen && page && screen->video() &&
                 PlayerWindowService::videoId(*screen->video()) == QString::number(videoId) &&
                 page->player() && page->player()->reportState().positionMs() > 0;
        },
        kPlaybackLimitMs);
  }
  // The page's player has opened the media it was asked for last, and plays it.
  static bool playsItsMedia(const DetailScreen* page) {
    VideoPlayerWidget* player = page ? page->player() : nullptr;
    if (!player || !player->state()._player) return false;
    const VideoPlayerSwitchState& switching = player->switchState();
    return switching.readyForEvents() && switching.activeSignature() &&
           switching.activeSignature() == switching.requestedSignature() &&
           player->state()._player->state().playing;
  }
  // Moves the page's player to `position` and waits for the page to take it up: a seek
  // instead of playing there, which takes that long and more on a busy machine.
  static void seekPage(const QPointer<DetailScreen>& page, std::chrono::milliseconds position) {
    ASSERT_TRUE(page && page->player() && page->player()->state()._player);
    awaitWithin(page->player()->state()._player->seek(position),
                std::chrono::milliseconds(kPlaybackLimitMs));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          return page && std::abs(page->state().currentPositionMs - position.count()) < 2000;
        },
        kPlaybackLimitMs))
        << (page ? page->state().currentPositionMs : -1);
  }
  // The demo record of a video as a card hands it to the main window.
  Json card(qint64 id) const {
    for (const auto* video : catalogue->content().videos()) {
      if (video->id == id) {
        const Json detail = catalogue->content().detail(*video);
        return Json{{"vod_id", id}, {"vod_name", detail.value("vod_name", "")}};
      }
    }
    ADD_FAILURE() << "no demo video " << id;
    return Json::object();
  }

  QTemporaryDir support;
  FakeService service;
  KeyExchangePeer keys{service};
  SealedTransportPeer sealed{service, keys};
  std::unique_ptr<ServiceCatalogue> catalogue;
  std::unique_ptr<CatalogueRouter> router;
  MediaHttpServer media;
};

TEST_F(PlayerWindowDisplayTest, TheMainWindowOpensSwitchesAndClosesThePlayingPlayerWindow) {
  const int main = openMainWindow();
  AppContext* mainContext = contextOf(main);
  ASSERT_NE(mainContext, nullptr);
  PlayerWindowService& windows = mainContext->playerWindows();

  // Two free demo videos: the series 长街灯火 and the film 雾港来信.
  open(windows, card(1013));
  if (HasFatalFailure()) return;
  const std::optional<int> player = playerWindowId();
  ASSERT_TRUE(player);
  EXPECT_TRUE(registry().window(*player)->isVisible());
  EXPECT_EQ(registry().window(*player)->windowTitle(), QStringLiteral("澜屿视频 - 播放"));
  ASSERT_TRUE(pagePlays(1013));
  const QPointer<DetailScreen> first = playerPage();

  // A second open hands the video over with "set_video": a new page plays it
  // in the same window.
  awaitWithin(windows.open(card(1001)), std::chrono::milliseconds(kWindowLimitMs));
  EXPECT_EQ(playerWindowId(), player);
  ASSERT_TRUE(pagePlays(1001));
  EXPECT_TRUE(first.isNull());
  QCoro::Task<Json> asked = registry().invoke(main, *player, window_method::kGetVideoId,
                                              Json::object(), std::chrono::milliseconds(5000));
  EXPECT_EQ(awaitWithin(std::move(asked)), "1001");

  // Closed for good; the main window stays open and shown.
  awaitWithin(windows.closeAndStop(), std::chrono::milliseconds(kWindowLimitMs));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !registry().engine(*player); }, kWindowLimitMs));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(playerWindowId());
  ASSERT_NE(registry().engine(main), nullptr);
  EXPECT_TRUE(registry().window(main)->isVisible());
  EXPECT_EQ(registry().windows().size(), 1u);
}

// A guest opens a video, signs in from the main window while it plays, and
// closes the player window: what was watched after the sign-in is the
// account's, on the service and in the main window's history.
TEST_F(PlayerWindowDisplayTest, WatchingAfterASignInFromTheMainWindowIsKeptForTheAccount) {
  media.addFile(QStringLiteral("/clip50.mp4"), MediaClips::get().clip50());
  router->setOverride("POST", QStringLiteral("/api/videos/parse-url"),
                      [this](const RecordedRequest&) {
                        Json data = Json::object();
                        data["parsed"] = true;
                        data["parsed_url"] =
                            media.url(QStringLiteral("/clip50.mp4")).toStdString();
                        return api_reply::ok(data);
                      });
  const qint64 userId =
      catalogue->accounts().addAccount(QStringLiteral("walker"), QStringLiteral("walker-pass")).id;
  const int main = openMainWindow();
  AppContext* mainContext = contextOf(main);
  ASSERT_NE(mainContext, nullptr);
  open(mainContext->playerWindows(), card(1013));
  if (HasFatalFailure()) return;
  ASSERT_TRUE(pagePlays(1013));
  const QPointer<DetailScreen> page = playerPage();
  ASSERT_EQ(page->state().owner->account, QStringLiteral("guest"));

  awaitWithin(mainContext->auth().login(QStringLiteral("walker"), QStringLiteral("walker-pass")),
              std::chrono::milliseconds(kWindowLimitMs));
  const AuthSession account = mainContext->auth().currentSession();
  ASSERT_EQ(account.account, QString::number(userId));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return page && page->state().owner && page->state().owner->account == account.account; },
      kWindowLimitMs));
  // Past the first seconds, where no position is kept.
  seekPage(page, std::chrono::seconds(12));
  if (HasFatalFailure()) return;

  awaitWithin(mainContext->playerWindows().closeAndStop(),
              std::chrono::milliseconds(kWindowLimitMs));
  const auto serverPosition = [&]() -> std::optional<qint64> {
    for (const Json& item : catalogue->sync().history(userId)) {
      if (item.value("vodId", Json()) == Json("1013")) return item.value("progress", qint64(0));
    }
    return std::nullopt;
  };
  EXPECT_TRUE(QTest::qWaitFor([&] { return serverPosition().value_or(0) >= 5; }, kWindowLimitMs));
  const Json history = awaitWithin(mainContext->playbackMemory().getHistory(account));
  Json entry;
  for (const Json& item : history) {
    if (item.value("videoId", Json()) == Json("1013")) entry = item;
  }
  ASSERT_TRUE(entry.is_object()) << history.dump();
  EXPECT_GT(entry.value("positionMs", qint64(0)), 5000);
}

// The demo account's history holds 雾港来信 at 49:40; its stream here is the
// 50 s clip. Opened from the main window, it plays from the start, and what
// the page saves, in the main window's history and on the service, stays
// within the clip.
TEST_F(PlayerWindowDisplayTest, AHistoryPointPastTheStreamsEndPlaysFromTheStart) {
  media.addFile(QStringLiteral("/clip.mp4"), MediaClips::get().clip50());
  const int main = openMainWindow();
  AppContext* mainContext = contextOf(main);
  ASSERT_NE(mainContext, nullptr);
  awaitWithin(mainContext->auth().login(QStringLiteral("demo"), QStringLiteral("demo123456")),
              std::chrono::milliseconds(kWindowLimitMs));
  const AuthSession demo = mainContext->auth().currentSession();
  awaitWithin(mainContext->cloudSync().syncWatchHistory(demo),
              std::chrono::milliseconds(kWindowLimitMs));
  const auto entryOf = [&](const Json& history) {
    for (const Json& item : history) {
      if (item.value("videoId", Json()) == Json("1001")) return item;
    }
    return Json();
  };
  ASSERT_EQ(entryOf(awaitWithin(mainContext->playbackMemory().getHistory(demo)))
                .value("positionMs", qint64(0)),
            2980000);

  open(mainContext->playerWindows(), card(1001));
  if (HasFatalFailure()) return;
  ASSERT_TRUE(pagePlays(1001));
  const QPointer<DetailScreen> page = playerPage();
  // The player has settled the resume point: it went for it, or gave it up.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return page && page->state().currentDurationMs > 0 && playsItsMedia(page) &&
               page->player()->reportState().resumeRestoreCompleted();
      },
      kPlaybackLimitMs));
  EXPECT_FALSE(page->player()->reportState().resumeApplied());
  EXPECT_LT(page->player()->reportState().positionMs(), 40000);
  EXPECT_EQ(page->state().resumePositionMs, 0);
  // Past the first seconds, where no position is kept.
  seekPage(page, std::chrono::seconds(12));
  if (HasFatalFailure()) return;

  awaitWithin(mainContext->playerWindows().closeAndStop(),
              std::chrono::milliseconds(kWindowLimitMs));
  const qint64 userId = catalogue->accounts().accountByName(QStringLiteral("demo"))->id;
  const auto serverItem = [&] {
    for (const Json& item : catalogue->sync().history(userId)) {
      if (item.value("vodId", Json()) == Json("1001")) return item;
    }
    return Json();
  };
  // The service's item is replaced by the clip's (its own says 6120 s).
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const qint64 duration = serverItem().value("duration", qint64(0));
        return duration > 0 && duration < 60;
      },
      kWindowLimitMs))
      << serverItem().dump();
  EXPECT_GE(serverItem().value("progress", qint64(0)), 5);
  EXPECT_LE(serverItem().value("progress", qint64(0)), serverItem().value("duration", qint64(0)));
  const Json entry = entryOf(awaitWithin(mainContext->playbackMemory().getHistory(demo)));
  ASSERT_TRUE(entry.is_object());
  EXPECT_GT(entry.value("positionMs", qint64(0)), 5000);
  EXPECT_LE(entry.value("positionMs", qint64(0)), entry.value("durationMs", qint64(0)));
}

// On the playing player window, each of the player's sheets and dialogs is
// opened and closed with the mouse and keys; then Space pauses and plays
// again at once, and the window stays as it was.
TEST_F(PlayerWindowDisplayTest, AfterEachSheetAndDialogOfThePlayerSpaceTogglesPlayback) {
  const int main = openMainWindow();
  AppContext* mainContext = contextOf(main);
  ASSERT_NE(mainContext, nullptr);
  open(mainContext->playerWindows(), card(1013));
  if (HasFatalFailure()) return;
  ASSERT_TRUE(pagePlays(1013));
  const std::optional<int> id = playerWindowId();
  ASSERT_TRUE(id);
  QWidget* window = registry().window(*id);
  VideoPlayerWidget* player = playerPage()->player();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window, kWindowLimitMs));
  const Qt::WindowStates states = window->windowState();
  const auto playing = [&] { return player->state()._player->state().playing; };
  const auto shown = [&](const char* name) {
    QWidget* found = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (top->objectName() == QLatin1String(name) && top->isVisible()) return top;
      for (QWidget* child : top->findChildren<QWidget*>(QLatin1String(name))) {
        if (child->isVisible()) found = child;
      }
    }
    return found;
  };
  const auto click = [&](const char* name) {
    QWidget* surface = nullptr;
    QTest::qWaitFor([&] { return (surface = shown(name)) != nullptr; }, kWindowLimitMs);
    auto* button = qobject_cast<QAbstractButton*>(surface);
    ASSERT_NE(button, nullptr) << name;
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
  };
  const auto openFromBar = [&](const char* name) {
    // The bar shows while the pointer moves over the picture.
    QTest::mouseMove(player->videoView(), player->videoView()->rect().center());
    QTest::mouseMove(player->videoView(), player->videoView()->rect().center() + QPoint(4, 4));
    click(name);
  };
  const auto key = [&](Qt::Key pressed) {
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget()
                      : window->focusWidget()     ? window->focusWidget()
                                                  : window;
    QTest::keyClick(target, pressed);
  };
  struct Case {
    const char* name;
    std::function<void()> open;
    const char* surface;
    std::function<void()> close;
  };
  const std::vector<Case> cases{
      {"danmaku settings, 确定", [&] { openFromBar("danmakuSettingsButton"); },
       "danmakuSettingsOverlay", [&] { click("danmakuSettingsConfirm"); }},
      {"playback options, Escape", [&] { openFromBar("playerPlaybackOptions"); },
       "playbackOptionsModal", [&] { key(Qt::Key_Escape); }},
      {"skip settings, its close icon", [&] { openFromBar("playerSkipSettings"); },
       "skipSettingsModal", [&] { click("skipSettingsClose"); }},
      {"shortcut settings, 完成",
       [&] {
         openFromBar("playerPlaybackOptions");
         click("optionsShortcuts");
       },
       "shortcutSettingsDialog", [&] { click("shortcutDone"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(QTest::qWaitFor(playing, kPlaybackLimitMs));
    c.open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown(c.surface) != nullptr; }, kWindowLimitMs));
    QTest::qWait(200);  // the click that opened it asks for the player's focus after it
    // The keys are the open surface's, not the player's beneath it.
    EXPECT_NE(QApplication::focusWidget(), player->videoView()->focusProxy());
    c.close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown(c.surface) == nullptr; }, kWindowLimitMs));
    // (After a dialog window of its own the player window has the keys once it is active
    // again, which this display's lack of a window manager leaves to the next click.)
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return window->focusWidget() == player->videoView()->focusProxy(); },
        kWindowLimitMs));

    key(Qt::Key_Space);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !playing(); }, kPlaybackLimitMs));
    key(Qt::Key_Space);
    EXPECT_TRUE(QTest::qWaitFor(playing, kPlaybackLimitMs));
    EXPECT_EQ(playerWindowId(), id);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowState(), states);
  }
}

// Signed in, the viewer pauses the third episode of a favourite as it starts, moves it some
// seconds in, signs out in the main window and in again. The page follows each session: the
// favourite is gone for the guest and shown again for the account, and a switch to another source
// goes on from where the player is.
TEST_F(PlayerWindowDisplayTest, SigningOutAndInAgainLeavesThePageWithTheFavouriteAndThePosition) {
  media.addFile(QStringLiteral("/clip.mp4"), MediaClips::get().clip50());
  const int main = openMainWindow();
  AppContext* mainContext = contextOf(main);
  ASSERT_NE(mainContext, nullptr);
  AuthService& auth = mainContext->auth();
  awaitWithin(auth.login(QStringLiteral("demo"), QStringLiteral("demo123456")),
              std::chrono::milliseconds(kWindowLimitMs));
  const QString account = auth.currentSession().account;
  // 远山的回信: a series among the demo account's favourites, free and signed-in sources.
  open(mainContext->playerWindows(), card(1024));
  if (HasFatalFailure()) return;
  ASSERT_TRUE(pagePlays(1024));
  const QPointer<DetailScreen> page = playerPage();
  ASSERT_TRUE(QTest::qWaitFor([&] { return page && page->state().isFavorite; }, kWindowLimitMs));

  awaitWithin(page->selectEpisode(2), std::chrono::milliseconds(kPlaybackLimitMs));
  ASSERT_TRUE(page && page->state().currentEpisodeIndex == 2);
  const auto engine = [&] {
    VideoPlayerWidget* player = page ? page->player() : nullptr;
    return player ? player->state()._player : nullptr;
  };
  ASSERT_TRUE(QTest::qWaitFor([&] { return playsItsMedia(page); }, kPlaybackLimitMs));
  page->player()->handleManualPlayPause();
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return engine() && !engine()->state().playing; }, kPlaybackLimitMs));
  // Past the first seconds, where no position is kept.
  seekPage(page, std::chrono::seconds(12));
  if (HasFatalFailure()) return;
  const qint64 pausedAt = page->state().currentPositionMs;

  awaitWithin(auth.logout(), std::chrono::milliseconds(kWindowLimitMs));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return page && page->state().owner->account == QStringLiteral("guest"); },
      kWindowLimitMs));
  EXPECT_FALSE(page->state().isFavorite);
  awaitWithin(auth.login(QStringLiteral("demo"), QStringLiteral("demo123456")),
              std::chrono::milliseconds(kWindowLimitMs));
  ASSERT_TRUE(QTest::qWaitFor([&] { return page && page->state().owner->account == account; },
                              kWindowLimitMs));
  EXPECT_TRUE(QTest::qWaitFor([&] { return page && page->state().isFavorite; }, kWindowLimitMs));

  awaitWithin(page->switchSource(1), std::chrono::milliseconds(kPlaybackLimitMs));
  ASSERT_TRUE(page);
  EXPECT_EQ(page->state().currentSourceIndex, 1);
  EXPECT_EQ(page->state().currentEpisodeIndex, 2);
  EXPECT_NEAR(page->state().resumePositionMs, pausedAt, 1000);
  ASSERT_NE(page->player(), nullptr);
  EXPECT_NEAR(page->player()->parameters().resumePositionMs, pausedAt, 1000);
}

}  // namespace
}  // namespace vorn::testing
