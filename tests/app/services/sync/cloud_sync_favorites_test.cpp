// Favourites and watch statistics against the service's catalogue.
#include <gtest/gtest.h>

#include "app/qstring_printer.h"
#include "app/services/sync/favorite_entries.h"
#include "app/services/sync/sync_test_support.h"

namespace vorn {
namespace {

using testing::kFavoritesPath;
using testing::kStatisticsPath;
using namespace std::chrono_literals;
using Json = vorn::Json;
using testing::expectFailure;
using testing::expectValue;
using testing::valueOf;

class CloudSyncFavoritesTest : public testing::CloudSyncTest {
 protected:
  QStringList storedIds(bool withTombstones) {
    QStringList ids;
    for (const Json& entry : valueOf(mainSync().getFavorites())) {
      if (withTombstones || !favorite_entries::isTombstone(entry)) {
        ids.append(favorite_entries::idOf(entry));
      }
    }
    return ids;
  }
  qsizetype uploads() const {
    qsizetype count = 0;
    for (const auto& request : requests(kFavoritesPath)) count += request.method == "POST";
    return count;
  }
};

TEST_F(CloudSyncFavoritesTest, AddingRemovingAndSynchronisingFavourites) {
  EXPECT_FALSE(valueOf(mainSync().addFavorite("v1", "t", "c", "电影"))) << "a guest adds nothing";
  const AuthSession viewer = signIn("viewer");
  EXPECT_TRUE(valueOf(mainSync().addFavorite("v1", "雾港来信", "c1.png", "电影")));
  clock.advance(1s);
  EXPECT_TRUE(valueOf(playerSync().addFavorite("v2", "长街灯火", "c2.png", "电视剧")));
  clock.advance(1s);
  EXPECT_TRUE(valueOf(mainSync().removeFavorite("v1")));
  EXPECT_EQ(storedIds(true), (QStringList{"v1", "v2"}));
  EXPECT_EQ(storedIds(false), QStringList{"v2"});

  const Json added = valueOf(mainSync().getFavorites()).back();
  EXPECT_EQ(added, Json::parse(R"({"id": "v2", "title": "长街灯火", "cover": "c2.png",
      "remarks": "", "typeName": "电视剧", "vodType": "", "vodArea": "",
      "dateAdded": "2025-02-19T21:20:01.000Z", "favoriteOpAt": "2025-02-19T21:20:01.000Z",
      "clientOpId": "pc_2025-02-19T21:20:01.000Z", "deviceId": "desktop"})"));

  // Another device adds one and removes v2 later.
  const qint64 user = userIds.at("viewer");
  ASSERT_EQ(std::get<int>(catalogue->sync().mergeFavourites(
                user, Json::parse(R"([{"id": "v3", "favoriteOpAt": "2025-02-20T00:00:00Z"},
                                       {"id": "v2", "deleteOpAt": "2025-02-20T00:00:00Z"}])"))),
            2);
  EXPECT_TRUE(valueOf(mainSync().syncFavorites()));
  EXPECT_EQ(storedIds(false), QStringList{"v3"});
  EXPECT_EQ(storedIds(true).size(), 3);

  router->setOverride("DELETE", QStringLiteral("/api/sync/favorites/item"),
                      testing::api_reply::invalid(QStringLiteral("不行")));
  EXPECT_FALSE(valueOf(mainSync().removeFavorite("v3")));
  EXPECT_EQ(storedIds(false), QStringList{"v3"}) << "refused: nothing stored";
  (void)viewer;
}

TEST_F(CloudSyncFavoritesTest, AServerWith10500FavouritesIsReadIn20Pages) {
  signIn("viewer");
  Json items = Json::array();
  for (int n = 0; n < 10'500; ++n) {
    items.push_back({{"id", "f" + std::to_string(n)}, {"favoriteOpAt", "2025-01-01T00:00:00Z"}});
  }
  catalogue->sync().mergeFavourites(userIds.at("viewer"), items);
  EXPECT_TRUE(valueOf(mainSync().syncFavorites()));
  QList<testing::RecordedRequest> pages;
  for (const auto& request : requests(kFavoritesPath)) {
    if (request.method == "GET") pages.append(request);
  }
  ASSERT_EQ(pages.size(), 20);
  EXPECT_EQ(pages.back().queryValue("page"), "20");
  EXPECT_EQ(pages.back().queryValue("page_size"), "500");
  EXPECT_EQ(pages.back().queryValue("include_deleted"), "true");
  EXPECT_EQ(valueOf(mainSync().getFavorites()).size(), 10'000u);
}

TEST_F(CloudSyncFavoritesTest, AnEmptyMergeIsStoredButNotUploaded) {
  const AuthSession viewer = signIn("viewer");
  EXPECT_TRUE(valueOf(mainSync().syncFavorites(viewer)));
  EXPECT_EQ(uploads(), 0);
  EXPECT_EQ(storedJson(viewer, "cloud_favorites"), Json::array());
}

TEST_F(CloudSyncFavoritesTest, BadStoredFavouritesFailTheReadAndTheSync) {
  const AuthSession viewer = signIn("viewer");
  expectValue(w->windows.main.preferences->set(viewer.key("cloud_favorites").toStdString(),
                                               Json("{}")));
  expectFailure<platform::FormatError>(mainSync().getFavorites(), "本地收藏数据格式无效");
  EXPECT_FALSE(valueOf(mainSync().syncFavorites()));
  expectFailure<platform::FormatError>(mainSync().addFavorite("v1", "t", "c", "电影"),
                                       "本地收藏数据格式无效");
}

TEST_F(CloudSyncFavoritesTest, StatisticsTakeTheLargerTotalAndTheUnionOfVideos) {
  const AuthSession viewer = signIn("viewer");
  ASSERT_FALSE(catalogue->sync().mergeStatistics(
      userIds.at("viewer"), Json::parse(R"({"totalWatchSeconds": 300, "uniqueVideoIds": ["b", "c"]})")));
  expectValue(w->windows.main.preferences->set(
      viewer.key("cloud_watch_stats").toStdString(),
      Json(R"({"total_seconds": 500, "unique_video_ids": ["a", "b"]})")));

  EXPECT_TRUE(valueOf(playerSync().syncWatchStatistics()));
  const Json expected = Json::parse(R"({"total_seconds": 500, "unique_video_ids": ["a", "b", "c"]})");
  EXPECT_EQ(storedJson(viewer, "cloud_watch_stats"), expected);
  const Json uploaded = bodyOf(requests(kStatisticsPath).back());
  EXPECT_EQ(uploaded, Json::parse(R"({"totalWatchSeconds": 500, "uniqueVideoIds": ["a", "b", "c"]})"));

  router->setOverride("GET", QString::fromLatin1(kStatisticsPath),
                      testing::api_reply::failure(500, 500, QStringLiteral("服务器内部错误")));
  EXPECT_FALSE(valueOf(mainSync().syncWatchStatistics()));
}

}  // namespace
}  // namespace vorn
