// Both windows' synchronisation side against the service's catalogue on a
// loopback fake service with the sealed transport: sessions over real
// preference files, each window's API client, playback memory and
// CloudSyncService. The windows can be re-created over the same folder.
#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>
#include <map>
#include <memory>

#include "app/services/api/api_test_support.h"
#include "app/services/playback/playback_test_support.h"
#include "app/services/sync/cloud_history_window_methods.h"
#include "app/services/sync/cloud_sync_service.h"
#include "support/catalogue/account_store.h"
#include "support/catalogue/api_reply.h"
#include "support/catalogue/catalogue_router.h"
#include "support/catalogue/service_catalogue.h"

namespace vorn::testing {

// The service's synchronisation paths.
inline constexpr const char* kPagePath = "/api/sync/watch_history";
inline constexpr const char* kItemPath = "/api/sync/watch_history/item";
inline constexpr const char* kFavoritesPath = "/api/sync/favorites";
inline constexpr const char* kStatisticsPath = "/api/sync/watch_statistics";

// Everything of both windows that synchronisation uses.
struct SyncWindows {
  SyncWindows(const QString& folder, const BuildSettings& settings, const TestClock& clock,
              CloudSyncSettings syncSettings)
      : windows(folder) {
    expectValue(windows.main.auth->init());
    expectValue(windows.player.auth->init());
    mainApi = std::make_unique<ApiTestWindow>(settings, windows.main, nullptr);
    playerApi = std::make_unique<ApiTestWindow>(settings, windows.player, mainApi.get());
    for (ApiTestWindow* api : {mainApi.get(), playerApi.get()}) {
      const auto outcome = waitForOutcome(api->api->init());
      EXPECT_FALSE(outcome.error) << platform::errorText(outcome.error).toStdString();
    }
    memories = std::make_unique<PlaybackMemories>(windows, clock);
    syncSettings.clock = clock.function();
    mainSync = std::make_unique<CloudSyncService>(
        CloudSyncService::Dependencies{.preferences = windows.main.preferences.get(),
                                       .auth = windows.main.auth.get(),
                                       .api = mainApi->api.get(),
                                       .history = memories->main.get()},
        syncSettings);
    playerSync = std::make_unique<CloudSyncService>(
        CloudSyncService::Dependencies{.preferences = windows.player.preferences.get(),
                                       .auth = windows.player.auth.get(),
                                       .api = playerApi->api.get(),
                                       .history = memories->player.get(),
                                       .relay = memories->relay.get()},
        syncSettings);
    // The main window's handler serves the pending uploads too, as the program's does.
    MainWindowMethodHandler::Services services =
        MainWindowMethodHandler::servicesOf(*windows.main.preferences, *windows.main.auth);
    serveHistoryMethods(services, *memories->main);
    serveCloudHistoryMethods(services, *mainSync);
    memories->relay->setHandler(MainWindowMethodHandler(std::move(services)));
  }

  TwoWindows windows;
  std::unique_ptr<ApiTestWindow> mainApi;
  std::unique_ptr<ApiTestWindow> playerApi;
  std::unique_ptr<PlaybackMemories> memories;
  std::unique_ptr<CloudSyncService> mainSync;
  std::unique_ptr<CloudSyncService> playerSync;
};

class CloudSyncTest : public ::testing::Test {
 public:
  void SetUp() override {
    ASSERT_TRUE(service.listen());
    auto& request = service.configDocument()["api_config"]["request"];
    request["max_retries"] = 0;
    request["retry_delay_ms"] = 1;
    BuildSettings::Values values = BuildSettings::compiledValues();
    values.configUrl = service.configUrl();
    settings = std::make_unique<BuildSettings>(values);
    useCatalogue(std::make_unique<ServiceCatalogue>(service.baseUrl()));
    open();
  }

  void TearDown() override { w.reset(); }

  void useCatalogue(std::unique_ptr<ServiceCatalogue> replacement) {
    catalogue = std::move(replacement);
    router = std::make_unique<CatalogueRouter>(*catalogue);
    sealed.setRouter([this](const RecordedRequest& request) { return router->handle(request); });
  }

  void open() { w = std::make_unique<SyncWindows>(folder.path(), *settings, clock, syncSettings); }
  // See keepHeldRequestsWaiting in api_test_support.h; windows made by a
  // later restart() wait as long.
  void keepHeldRequestsWaiting() {
    testing::keepHeldRequestsWaiting(service, {w->mainApi.get(), w->playerApi.get()});
  }
  // Every service of both windows goes and is made anew over the same folder.
  void restart() {
    w.reset();
    open();
  }

  // Both windows signed in as a new account of the service.
  AuthSession signIn(const QString& name) {
    Account& account =
        catalogue->accounts().addAccount(name, QStringLiteral("secret-") + name);
    userIds[name] = account.id;
    const TokenPair tokens = catalogue->accounts().issueTokens(account.id);
    accessTokens[name] = tokens.accessToken;
    expectValue(w->windows.main.auth->saveTokens(tokens.accessToken, tokens.refreshToken));
    expectValue(w->windows.player.auth->reloadFromStorage(true));
    return owner();
  }

  AuthSession owner() const { return w->windows.main.auth->currentSession(); }
  CloudSyncService& mainSync() { return *w->mainSync; }
  CloudSyncService& playerSync() { return *w->playerSync; }
  PlaybackMemoryService& mainMemory() { return *w->memories->main; }
  PlaybackMemoryService& playerMemory() { return *w->memories->player; }

  qsizetype requestsTo(const char* path) const {
    return sealed.innerRequestsTo(QString::fromLatin1(path)).size();
  }
  QList<RecordedRequest> requests(const char* path) const {
    return sealed.innerRequestsTo(QString::fromLatin1(path));
  }

  static Json bodyOf(const RecordedRequest& request) {
    return Json::parse(request.body.toStdString(), nullptr, false);
  }

  // A stored value of the main window's store.
  std::optional<Json> stored(const std::string& key) {
    return facadeOf(*w->windows.main.preferences).get(key);
  }
  // The decoded JSON text of a per-account value.
  Json storedJson(const AuthSession& owner, const char* prefix) {
    const auto value = stored(owner.key(QString::fromLatin1(prefix)).toStdString());
    if (!value || !value->is_string()) return nullptr;
    return Json::parse(value->get<std::string>());
  }
  QStringList pendingIds(const AuthSession& owner) {
    QStringList ids;
    const Json pending = storedJson(owner, "cloud_pending_history_items");
    if (pending.is_array()) {
      for (const Json& item : pending) ids.append(QString::fromStdString(item.value("vodId", "")));
    }
    return ids;
  }
  QStringList serverHistoryIds(const QString& name) {
    QStringList ids;
    for (const Json& item : catalogue->sync().history(userIds.at(name))) {
      ids.append(QString::fromStdString(item.value("vodId", "")));
    }
    return ids;
  }
  // A server history item as the client uploads it, watched `n` minutes
  // after a fixed time.
  static Json serverItem(const QString& videoId, int n = 0) {
    const QDateTime watched =
        QDateTime(QDate(2025, 1, 1), QTime(10, 0), Qt::UTC).addSecs(qint64(n) * 60);
    return {{"vodId", videoId.toStdString()},
            {"vodName", (QStringLiteral("服务器影片 ") + videoId).toStdString()},
            {"thumbnailUrl", ""},
            {"vodType", 2},
            {"sourceIndex", "0"},
            {"sourceCode", "lanzhou"},
            {"episodeIndex", "1"},
            {"lastWatchTime", watched.toString(Qt::ISODateWithMs).toStdString()},
            {"progress", 60},
            {"duration", 1200}};
  }
  // `count` items on the service for the user.
  void putServerHistory(const QString& name, int count) {
    for (int n = 0; n < count; ++n) {
      ASSERT_FALSE(catalogue->sync().putHistory(userIds.at(name),
                                                serverItem(QStringLiteral("s%1").arg(n), n)));
    }
  }

  QTemporaryDir folder;
  TestClock clock;
  CloudSyncSettings syncSettings;
  FakeService service;
  KeyExchangePeer keys{service};
  SealedTransportPeer sealed{service, keys};
  std::unique_ptr<BuildSettings> settings;
  std::unique_ptr<ServiceCatalogue> catalogue;
  std::unique_ptr<CatalogueRouter> router;
  std::map<QString, qint64> userIds;
  std::map<QString, QString> accessTokens;
  std::unique_ptr<SyncWindows> w;
};

}  // namespace vorn::testing
