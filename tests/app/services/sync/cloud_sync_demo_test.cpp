// The demo account's seeded data reaches the client through a full sync.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "app/qstring_printer.h"
#include "app/services/sync/favorite_entries.h"
#include "app/services/sync/sync_test_support.h"
#include "platform/http/http_client.h"

namespace vorn {
namespace {

using Json = vorn::Json;
using testing::valueOf;

class CloudSyncDemoTest : public testing::CloudSyncTest {
 protected:
  // Signs the main window in through the service's sign-in endpoint.
  AuthSession signInThroughTheService(const char* name, const char* password) {
    platform::RequestOptions options;
    options.method = QStringLiteral("POST");
    options.path = QStringLiteral("/api/auth/login");
    options.body = Json{{"name", name}, {"password", password}};
    const platform::HttpResponse reply =
        valueOf(w->mainApi->api->httpClient().request(std::move(options)));
    const Json data = reply.data.value("data", Json::object());
    EXPECT_EQ(reply.data.value("code", -1), 0) << reply.data.dump();
    testing::expectValue(w->windows.main.auth->saveTokens(
        QString::fromStdString(data.value("access_token", "")),
        QString::fromStdString(data.value("refresh_token", ""))));
    testing::expectValue(w->windows.player.auth->reloadFromStorage(true));
    return owner();
  }
};

TEST_F(CloudSyncDemoTest, TheDemoAccountsHistoryFavouritesAndStatisticsArriveWithAFullSync) {
  useCatalogue(testing::ServiceCatalogue::demo(service.baseUrl()));
  const AuthSession demo = signInThroughTheService("demo", "demo123456");
  ASSERT_NE(demo.account, QStringLiteral("guest"));

  EXPECT_TRUE(valueOf(mainSync().fullSync()));

  const Json history = valueOf(mainMemory().getHistory(demo));
  ASSERT_EQ(history.size(), 12u);
  EXPECT_EQ(history.front()["title"], "长街灯火");
  EXPECT_EQ(history.front()["type"], "电视剧");
  EXPECT_EQ(history.front()["episodeTitle"], "第4集");
  EXPECT_EQ(history.front()["poster"], service.baseUrl().toStdString() + "/posters/1013.png");
  // Seeded relative to the service's clock: 95 minutes before it.
  const qint64 now = catalogue->clock().now().toMSecsSinceEpoch();
  EXPECT_NEAR(double(now - history.front()["watchedAt"].get<qint64>()), 95 * 60'000.0, 60'000.0);
  EXPECT_EQ(history.back()["title"], "云上剑歌");
  for (const Json& entry : history) {
    const QString title = QString::fromStdString(entry["title"].get<std::string>());
    EXPECT_TRUE(title.contains(QRegularExpression(QStringLiteral("\\p{Han}")))) << title.toStdString();
  }

  const auto lastSync = stored(demo.key(QStringLiteral("cloud_last_sync_time")).toStdString());
  ASSERT_TRUE(lastSync);
  EXPECT_TRUE(lastSync->is_string());

  const Json favorites = valueOf(mainSync().getFavorites());
  EXPECT_EQ(favorites.size(), 9u);
  qsizetype tombstones = 0;
  for (const Json& entry : favorites) tombstones += favorite_entries::isTombstone(entry);
  EXPECT_EQ(tombstones, 1);
  EXPECT_EQ(storedJson(demo, "cloud_watch_stats")["total_seconds"], 93780);
}

}  // namespace
}  // namespace vorn
