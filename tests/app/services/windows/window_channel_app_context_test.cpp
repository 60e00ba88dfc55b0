// Two AppContexts in one process: the player window's preferences and session
// keys reach it through the window channel and the main window's method
// handler over its real services.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <map>

#include "app/app_context.h"
#include "app/services/playback/playback_memory_service.h"
#include "app/services/sync/cloud_sync_service.h"
#include "app/services/session/auth_service.h"
#include "app/services/windows/channel_test_windows.h"
#include "app/services/preferences/desktop_preferences.h"
#include "app/services/api/api_service.h"
#include "app/crypto/native_crypto.h"
#include "app/services/encryption/encryption_service.h"
#include "support/fake_service.h"
#include "support/key_exchange_peer.h"
#include "support/sealed_transport_peer.h"
#include "platform/async/fire_and_forget.h"
#include "platform/core/errors.h"
#include "platform/http/http_client.h"
#include "platform/windows/window_registry.h"
#include "support/task_outcome.h"

namespace vorn {
namespace {

using platform::WindowRegistry;
using testing::expectValue;
using testing::LightPlayerWindow;
using testing::Json;

// A fake service with the key exchange and the sealed transport.
struct SealedService {
  SealedService() {
    EXPECT_TRUE(service.listen());
    service.configDocument();
  }

  testing::FakeService service;
  testing::KeyExchangePeer keys{service};
  testing::SealedTransportPeer sealed{service, keys};
};

class WindowChannelAppContextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qputenv("VORN_APP_SUPPORT_DIR", root_.path().toUtf8());
    WindowRegistry::instance().setEngineStarter([this](platform::Engine* engine) {
      auto* context = new AppContext(engine);
      contexts_[engine->windowId()] = context;
      platform::fireAndForget(context->diagnosticLog().init());
      if (context->isPlayerWindow()) {
        new LightPlayerWindow(engine);  // the player window screen's side of the channel
      } else {
        engine->setWindowMethodHandler(context->mainWindowMethodHandler());
      }
    });
  }
  void TearDown() override {
    WindowRegistry::instance().closeAll();
    WindowRegistry::instance().setEngineStarter(nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    qunsetenv("VORN_APP_SUPPORT_DIR");
  }

  // A main window whose configuration comes from `service`, with its session
  // and API initialised.
  AppContext& openMainWindowServedBy(const testing::FakeService& service) {
    qputenv("VORN_CONFIG_URL", service.configUrl().toUtf8());
    const int mainId = WindowRegistry::instance().createWindow(QString());
    qunsetenv("VORN_CONFIG_URL");
    AppContext& main = *contexts_.at(mainId);
    expectValue(main.auth().init());
    expectValue(main.api().init());
    return main;
  }

  // The player window opened from `main`, with its session and API
  // initialised against `service`.
  AppContext& openPlayerWindowServedBy(AppContext& main, const testing::FakeService& service) {
    qputenv("VORN_CONFIG_URL", service.configUrl().toUtf8());
    expectValue(main.playerWindows().open(Json{{"vod_id", "42"}}));
    qunsetenv("VORN_CONFIG_URL");
    AppContext& player = *std::prev(contexts_.end())->second;
    EXPECT_TRUE(player.isPlayerWindow());
    expectValue(player.auth().init());
    expectValue(player.api().init());
    return player;
  }

  QTemporaryDir root_;
  std::map<int, AppContext*> contexts_;
};

TEST_F(WindowChannelAppContextTest, PlayerWindowPreferencesLandInTheMainWindowsStore) {
  const int mainId = WindowRegistry::instance().createWindow(QString());
  AppContext& main = *contexts_.at(mainId);
  expectValue(main.auth().init());
  expectValue(main.playerWindows().open(Json{{"vod_id", "42"}}));
  ASSERT_EQ(contexts_.size(), 2u);
  AppContext& player = *std::prev(contexts_.end())->second;
  ASSERT_TRUE(player.isPlayerWindow());
  expectValue(player.auth().init());

  const AuthSession owner = main.auth().currentSession();
  EXPECT_TRUE(expectValue(player.preferences().set("desktop_theme_mode", "light")));
  EXPECT_TRUE(expectValue(player.preferences().set("danmaku_opacity", 0.5, owner)));
  EXPECT_FALSE(expectValue(
      player.preferences().set("danmaku_opacity", 1.0, AuthSession{owner.account, "ended"})));
  expectValue(player.preferences().flush());

  const Json snapshot = expectValue(player.playerWindows().getMainPreferenceSnapshot());
  EXPECT_EQ(snapshot["desktop_theme_mode"], "light");
  EXPECT_EQ(snapshot["danmaku_opacity"].dump(), "0.5");

  QFile file(DesktopPreferences::storePath(main.folders()));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const Json stored = Json::parse(file.readAll().toStdString(), nullptr, false);
  EXPECT_EQ(stored["desktop_theme_mode"], "light");
  EXPECT_EQ(stored["danmaku_opacity"].dump(), "0.5");
}

TEST_F(WindowChannelAppContextTest, ASignInInThePlayerWindowReachesTheMainWindow) {
  const int mainId = WindowRegistry::instance().createWindow(QString());
  AppContext& main = *contexts_.at(mainId);
  expectValue(main.auth().init());
  expectValue(main.playerWindows().open(Json{{"vod_id", "42"}}));
  AppContext& player = *std::prev(contexts_.end())->second;
  expectValue(player.auth().init());
  ASSERT_FALSE(main.auth().isLoggedIn());

  expectValue(player.auth().saveTokens(QStringLiteral("access-1"), QStringLiteral("refresh-1")));
  // The broadcast is queued after the change; a second one waits for it.
  expectValue(player.playerWindows().broadcastAuthTokensChanged(std::nullopt, std::nullopt));
  EXPECT_TRUE(main.auth().isLoggedIn());
}

TEST_F(WindowChannelAppContextTest, ThePlayerWindowsHistoryAndTheBackgroundSyncAreWired) {
  const int mainId = WindowRegistry::instance().createWindow(QString());
  AppContext& main = *contexts_.at(mainId);
  expectValue(main.auth().init());
  expectValue(main.playerWindows().open(Json{{"vod_id", "42"}}));
  AppContext& player = *std::prev(contexts_.end())->second;
  expectValue(player.auth().init());

  const AuthSession guest = main.auth().currentSession();
  HistoryEntryFields entry;
  entry.videoId = QStringLiteral("42");
  entry.title = QStringLiteral("雾港来信");
  entry.positionMs = 5000;
  expectValue(player.playbackMemory().addToHistory(entry, guest));
  const Json history = expectValue(main.playbackMemory().getHistory(guest));
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(history.front()["title"], "雾港来信");
  EXPECT_EQ(main.playbackMemory().historyVersion(), 1);

  main.auth().startBackgroundServices();
  EXPECT_FALSE(main.cloudSync().periodicSyncRunning()) << "nothing without a token";
  expectValue(main.auth().saveTokens(QStringLiteral("access-1"), QStringLiteral("refresh-1")));
  main.auth().startBackgroundServices();
  EXPECT_TRUE(main.cloudSync().periodicSyncRunning());
  EXPECT_TRUE(expectValue(main.auth().clearTokensIfMatch(QStringLiteral("access-1"))));
  EXPECT_FALSE(main.cloudSync().periodicSyncRunning()) << "stopped with the credentials";
}

TEST_F(WindowChannelAppContextTest, ThePlayerWindowsUploadItemsAreWrittenByTheMainWindow) {
  const int mainId = WindowRegistry::instance().createWindow(QString());
  AppContext& main = *contexts_.at(mainId);
  expectValue(main.auth().init());
  expectValue(main.auth().saveTokens(QStringLiteral("access-1"), QStringLiteral("refresh-1")));
  expectValue(main.playerWindows().open(Json{{"vod_id", "42"}}));
  AppContext& player = *std::prev(contexts_.end())->second;
  expectValue(player.auth().init());
  const AuthSession owner = player.auth().currentSession();
  ASSERT_EQ(owner, main.auth().currentSession());

  HistoryEntryFields entry;
  entry.videoId = QStringLiteral("42");
  entry.title = QStringLiteral("雾港来信");
  entry.positionMs = 60'000;
  EXPECT_TRUE(expectValue(player.cloudSync().queueWatchHistoryItem(entry, owner)));
  entry.positionMs = 70'000;
  EXPECT_TRUE(expectValue(player.cloudSync().queueWatchHistoryItem(entry, owner)));

  const Json snapshot = expectValue(main.preferences().snapshot());
  const auto stored = snapshot.find(owner.key(QStringLiteral("cloud_pending_history_items")).toStdString());
  ASSERT_NE(stored, snapshot.end());
  const Json pending = Json::parse(stored->get<std::string>());
  ASSERT_EQ(pending.size(), 1u) << "one item per video, the newer one";
  EXPECT_EQ(pending.front()["progress"], 70);
}

TEST_F(WindowChannelAppContextTest, ThePlayerWindowCopiesTheMainWindowsSessionKeys) {
  testing::FakeService service;
  ASSERT_TRUE(service.listen());
  service.configDocument();
  testing::KeyExchangePeer keys{service};
  AppContext& main = openMainWindowServedBy(service);
  expectValue(main.playerWindows().open(Json{{"vod_id", "42"}}));
  AppContext& player = *std::prev(contexts_.end())->second;
  expectValue(player.auth().init());

  expectValue(player.encryption().ensureValidKeys());
  const Json mainSession = expectValue(main.encryption().currentSessionForPlayer());
  const Json playerSession = expectValue(player.encryption().currentSessionForPlayer());
  EXPECT_EQ(playerSession, mainSession);
  EXPECT_EQ(service.requestsTo(testing::KeyExchangePeer::exchangePath()).size(), 1);
}

TEST_F(WindowChannelAppContextTest, ThePlayerWindowRenewsLostKeysThroughTheMainWindow) {
  SealedService served;
  testing::FakeService& service = served.service;
  testing::KeyExchangePeer& keys = served.keys;
  testing::SealedTransportPeer& sealed = served.sealed;
  sealed.setReply("GET", QStringLiteral("/api/home"),
                  testing::FakeReply::json(Json{{"code", 0}, {"msg", "ok"}, {"data", "home"}}));
  AppContext& main = openMainWindowServedBy(service);
  AppContext& player = openPlayerWindowServedBy(main, service);
  const auto exchanges = [&service] {
    return service.requestsTo(testing::KeyExchangePeer::exchangePath()).size();
  };
  const auto homeStatus = [&player] {
    const auto outcome =
        testing::waitForOutcome(player.api().httpClient().get(QStringLiteral("/api/home")));
    return outcome.value ? outcome.value->statusCode : -1;
  };
  const auto sameKeys = [&main, &player] {
    return player.encryption().nativeCrypto().getSessionKeySnapshot() ==
           main.encryption().nativeCrypto().getSessionKeySnapshot();
  };

  EXPECT_EQ(homeStatus(), 200);
  EXPECT_EQ(exchanges(), 1);

  // The service loses the keys: the player window's request is refused, its
  // renewal makes the main window exchange, and the request is sent again
  // under the new keys.
  keys.forgetSessions();
  EXPECT_EQ(homeStatus(), 200);
  EXPECT_EQ(sealed.keyMismatchesAnswered(), 1);
  EXPECT_EQ(exchanges(), 2);
  EXPECT_TRUE(sameKeys());

  // The main window's new session expires within 30 s: its E004 reaches the
  // player window through the channel.
  keys.setSessionLifetime(std::chrono::seconds(20));
  player.encryption().clearKeys();
  testing::expectFailure<platform::Error>(player.encryption().performKeyExchange(),
                                          "E004: 没有有效会话密钥");
  EXPECT_EQ(exchanges(), 3);
}

TEST_F(WindowChannelAppContextTest, TheSessionAsksTheWindowsApiForTheVipStatus) {
  SealedService served;
  testing::FakeService& service = served.service;
  testing::SealedTransportPeer& sealed = served.sealed;
  sealed.setHandler("GET", QStringLiteral("/api/vip/status"),
                    sealed.tokens().requireSignedIn([](const testing::RecordedRequest&) {
                      return testing::FakeReply::json(
                          Json{{"code", 0},
                               {"msg", "ok"},
                               {"data", {{"is_vip", true}, {"vip_expire", "2099-01-01T00:00:00Z"}}}});
                    }));
  AppContext& main = openMainWindowServedBy(service);
  const testing::ServiceTokens::Pair pair = sealed.tokens().issue();
  expectValue(main.auth().saveTokens(pair.accessToken, pair.refreshToken));

  expectValue(main.auth().loadVipStatus());
  EXPECT_TRUE(main.auth().isVip());
  EXPECT_EQ(main.auth().vipExpire(), QStringLiteral("2099-01-01T00:00:00Z"));
}

}  // namespace
}  // namespace vorn
