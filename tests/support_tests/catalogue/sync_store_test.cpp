// A signed-in user's history, favourites and statistics are stored and read back.
#include "support_tests/catalogue/catalogue_fixture.h"

namespace vorn::testing {
namespace {

using Json = vorn::Json;

class SyncStoreTest : public CatalogueTest {
 protected:
  void SetUp() override {
    token_ = signIn();
    // The demo account comes with seeded data; these cases start from nothing.
    catalogue().sync().forget(catalogue().accounts().accountByName(QStringLiteral("demo"))->id);
    catalogue().events().setListener([this](qint64 userId, const QString& type, const Json&) {
      events_.append(QStringLiteral("%1:%2").arg(userId).arg(type));
    });
  }

  Result get(const QString& path) { return call("GET", path, nullptr, token_); }
  Result send(const QByteArray& method, const QString& path, const Json& body) {
    return call(method, path, body, token_);
  }
  static Json historyItem(const std::string& vodId, const std::string& time, int progress) {
    return Json{{"vodId", vodId},      {"vodName", "片名"},     {"thumbnailUrl", ""},
                {"vodType", 2},        {"sourceIndex", "0"},    {"sourceCode", "lanzhou"},
                {"episodeIndex", "3"}, {"lastWatchTime", time}, {"progress", progress},
                {"duration", 2700}};
  }
  QStringList ids(const Json& items, const char* key = "vodId") {
    QStringList result;
    for (const Json& item : items)
      result.append(QString::fromStdString(item[key].get<std::string>()));
    return result;
  }

  QString token_;
  QStringList events_;
};

TEST_F(SyncStoreTest, HistoryItemsAreStoredNewestFirstAndPaged) {
  ASSERT_EQ(send("POST", "/api/sync/watch_history/item",
                 historyItem("1001", "2025-05-01T10:00:00.000Z", 60))
                .code(),
            0);
  ASSERT_EQ(send("POST", "/api/sync/watch_history/item",
                 historyItem("1013", "2025-05-03T10:00:00.000Z", 90))
                .code(),
            0);
  ASSERT_EQ(send("POST", "/api/sync/watch_history/item",
                 historyItem("1025", "2025-05-02T10:00:00.123456Z", 30))
                .code(),
            0);

  const Json page = get("/api/sync/watch_history?page=1&page_size=100").data();
  EXPECT_EQ(ids(page["items"]), (QStringList{"1013", "1025", "1001"}));
  EXPECT_EQ(page["items"][0], historyItem("1013", "2025-05-03T10:00:00.000Z", 90));
  EXPECT_EQ(page["has_more"], false);

  const Json second = get("/api/sync/watch_history?page=2&page_size=2").data();
  EXPECT_EQ(ids(second["items"]), (QStringList{"1001"}));
  EXPECT_EQ(second["total"], 3);
  EXPECT_TRUE(events_.contains("1:watch_history_changed"));
}

TEST_F(SyncStoreTest, AnOlderUploadDoesNotReplaceANewerEntry) {
  send("POST", "/api/sync/watch_history/item",
       historyItem("1001", "2025-05-05T10:00:00.000Z", 600));
  ASSERT_EQ(send("POST", "/api/sync/watch_history/item",
                 historyItem("1001", "2025-05-04T10:00:00.000Z", 5))
                .code(),
            0);
  EXPECT_EQ(get("/api/sync/watch_history").data()["items"][0]["progress"], 600);
  send("POST", "/api/sync/watch_history/item",
       historyItem("1001", "2025-05-06T10:00:00.000Z", 700));
  EXPECT_EQ(get("/api/sync/watch_history").data()["items"][0]["progress"], 700);

  const Result noId = send("POST", "/api/sync/watch_history/item", Json{{"progress", 1}});
  EXPECT_EQ(noId.status, 422);
}

TEST_F(SyncStoreTest, HistoryDeletionAndClearing) {
  for (const char* id : {"1001", "1002", "1003"}) {
    send("POST", "/api/sync/watch_history/item", historyItem(id, "2025-05-01T10:00:00.000Z", 10));
  }
  ASSERT_EQ(send("DELETE", "/api/sync/watch_history/item", Json{{"vodId", "1002"}}).code(), 0);
  EXPECT_EQ(ids(get("/api/sync/watch_history").data()["items"]).size(), 2);
  // Deleting what is not there is fine; a body without an id is not.
  EXPECT_EQ(send("DELETE", "/api/sync/watch_history/item", Json{{"vodId", "1002"}}).code(), 0);
  EXPECT_EQ(send("DELETE", "/api/sync/watch_history/item", Json::object()).status, 422);

  ASSERT_EQ(call("DELETE", "/api/sync/watch_history/clear", nullptr, token_).code(), 0);
  EXPECT_TRUE(get("/api/sync/watch_history").data()["items"].empty());

  // Another account's history is its own.
  const QString vip = signIn("vip", "vip123456");
  call("POST", "/api/sync/watch_history/item", historyItem("1040", "2025-05-01T10:00:00.000Z", 10),
       vip);
  EXPECT_TRUE(get("/api/sync/watch_history").data()["items"].empty());
  EXPECT_EQ(call("GET", "/api/sync/watch_history", nullptr, vip).data()["items"].size(), 1u);
}

TEST_F(SyncStoreTest, FavouritesMergeByTheLatestOperationAndKeepTombstones) {
  const Json upload{
      {"items",
       Json::array({
           Json{
               {"id", "1001"}, {"title", "雾港来信"}, {"favoriteOpAt", "2025-05-01T10:00:00.000Z"}},
           Json{{"id", "1002"},
                {"title", "第七盏灯塔"},
                {"favoriteOpAt", "2025-05-02T10:00:00.000Z"}},
           Json{{"vod_id", "1003"}, {"dateAdded", "2025-05-03T10:00:00.000Z"}},
       })}};
  const Result uploaded = send("POST", "/api/sync/favorites", upload);
  ASSERT_EQ(uploaded.code(), 0);
  EXPECT_EQ(uploaded.data()["accepted"], 3);

  // A removal later than the addition wins; one earlier than it does not.
  send("DELETE", "/api/sync/favorites/item",
       Json{{"id", "1001"},
            {"deleteOpAt", "2025-05-01T10:05:00.000Z"},
            {"clientOpId", "pc_1"},
            {"deviceId", "desktop"}});
  send("DELETE", "/api/sync/favorites/item",
       Json{{"id", "1002"}, {"deleteOpAt", "2025-05-01T09:00:00.000Z"}});
  // A tie goes to the removal.
  send("DELETE", "/api/sync/favorites/item",
       Json{{"id", "1003"}, {"deleteOpAt", "2025-05-03T10:00:00.000Z"}});

  EXPECT_EQ(ids(get("/api/sync/favorites?page=1&page_size=500").data()["items"], "title").size(),
            1);
  const Json withDeleted =
      get("/api/sync/favorites?page=1&page_size=500&include_deleted=true").data()["items"];
  ASSERT_EQ(withDeleted.size(), 3u);
  // Latest operation first: 1003's removal (05-03), 1002's addition (05-02), 1001's removal.
  EXPECT_EQ(withDeleted[0]["deleteOpAt"], "2025-05-03T10:00:00.000Z");
  EXPECT_EQ(withDeleted[1]["id"], "1002");
  EXPECT_EQ(withDeleted[2]["id"], "1001");
  EXPECT_EQ(withDeleted[2]["title"], "雾港来信");
  EXPECT_EQ(withDeleted[2]["clientOpId"], "pc_1");

  // Adding again after the removal brings the favourite back.
  send("POST", "/api/sync/favorites/item",
       Json{{"id", "1001"}, {"title", "雾港来信"}, {"favoriteOpAt", "2025-05-01T10:06:00.000Z"}});
  EXPECT_EQ(get("/api/sync/favorites").data()["items"].size(), 2u);

  // Uploading the same list again changes nothing and announces nothing.
  events_.clear();
  const Result again = send("POST", "/api/sync/favorites", Json{{"items", withDeleted}});
  EXPECT_EQ(again.data()["accepted"], 0);
  EXPECT_TRUE(events_.isEmpty());

  EXPECT_EQ(
      send("POST", "/api/sync/favorites", Json{{"items", Json::array({Json{{"title", "x"}}})}})
          .status,
      422);
  EXPECT_EQ(send("POST", "/api/sync/favorites", Json{{"items", "none"}}).status, 422);
}

TEST_F(SyncStoreTest, FavouritesArePagedWith500AtMost) {
  Json items = Json::array();
  for (int i = 0; i < 510; ++i) {
    items.push_back(
        Json{{"id", std::to_string(10000 + i)}, {"favoriteOpAt", "2025-05-01T10:00:00.000Z"}});
  }
  send("POST", "/api/sync/favorites", Json{{"items", items}});
  const Json first = get("/api/sync/favorites?page=1&page_size=500").data();
  EXPECT_EQ(first["items"].size(), 500u);
  EXPECT_EQ(first["has_more"], true);
  EXPECT_EQ(get("/api/sync/favorites?page=2&page_size=500").data()["items"].size(), 10u);
}

TEST_F(SyncStoreTest, StatisticsTakeTheLargerTotalAndJoinTheVideos) {
  ASSERT_EQ(send("POST", "/api/sync/watch_statistics",
                 Json{{"totalWatchSeconds", 500}, {"uniqueVideoIds", Json::array({"a", "b"})}})
                .code(),
            0);
  ASSERT_EQ(send("POST", "/api/sync/watch_statistics",
                 Json{{"totalWatchSeconds", 300}, {"uniqueVideoIds", Json::array({"b", "c", ""})}})
                .code(),
            0);
  const Json data = get("/api/sync/watch_statistics").data();
  EXPECT_EQ(data["totalWatchSeconds"], 500);
  EXPECT_EQ(data["uniqueVideoIds"], Json::array({"a", "b", "c"}));

  events_.clear();
  send("POST", "/api/sync/watch_statistics",
       Json{{"totalWatchSeconds", 100}, {"uniqueVideoIds", Json::array({"a"})}});
  EXPECT_TRUE(events_.isEmpty()) << "nothing changed, nothing announced";

  EXPECT_EQ(send("POST", "/api/sync/watch_statistics", Json{{"totalWatchSeconds", "x"}}).status,
            422);
}

}  // namespace
}  // namespace vorn::testing
