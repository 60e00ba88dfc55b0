// Every endpoint answers with code 0 and the shape its client reads.
#include <functional>

#include "support_tests/catalogue/catalogue_fixture.h"

namespace vorn::testing {
namespace {

using Json = vorn::Json;

bool isListOfObjects(const Json& value, std::size_t atLeast = 1) {
  if (!value.is_array() || value.size() < atLeast) return false;
  for (const Json& element : value) {
    if (!element.is_object()) return false;
  }
  return true;
}

bool hasKeys(const Json& object, std::initializer_list<const char*> keys) {
  if (!object.is_object()) return false;
  for (const char* key : keys) {
    if (!object.contains(key)) {
      ADD_FAILURE() << "missing \"" << key << "\" in " << object.dump().substr(0, 300);
      return false;
    }
  }
  return true;
}

struct EndpointCase {
  const char* method;
  QString path;
  Json body;
  bool signedIn;
  std::function<void(const Json& data)> check;
};

class EndpointTableTest : public CatalogueTest {};

TEST_F(EndpointTableTest, EveryEndpointAnswersWithTheShapeItsCallerReads) {
  const QString token = signIn();
  ASSERT_FALSE(token.isEmpty());

  const QString episodeUrl = kBase + "/play/1001/lanzhou/1";
  const std::vector<EndpointCase> cases = {
      {"GET", "/api/videos/1013", nullptr, false,
       [](const Json& data) {
         EXPECT_TRUE(hasKeys(data, {"vod_id", "vod_name", "vod_pic", "type_name", "vod_year",
                                    "vod_area", "vod_remarks", "vod_content", "vod_director",
                                    "vod_actor", "play_sources", "related", "danmaku_api_base",
                                    "use_danmaku_cloud_parse", "danmaku_source_priority"}));
         ASSERT_TRUE(isListOfObjects(data["play_sources"]));
         for (const Json& source : data["play_sources"]) {
           EXPECT_TRUE(hasKeys(source, {"source_code", "source_name", "access_level", "episodes"}));
           ASSERT_TRUE(isListOfObjects(source["episodes"]));
           EXPECT_TRUE(hasKeys(source["episodes"][0], {"name", "url"}));
         }
         EXPECT_TRUE(isListOfObjects(data["related"]));
       }},
      {"GET", "/api/search?keyword=%E7%81%AF&page=1&limit=20", nullptr, false,
       [](const Json& data) {
         EXPECT_TRUE(isListOfObjects(data["list"]));
         EXPECT_TRUE(data["has_more"].is_boolean());
       }},
      {"GET", "/api/search/actors?actor=%E9%83%81%E6%B8%85%E7%A6%BE&page=1&limit=28", nullptr,
       false, [](const Json& data) { EXPECT_TRUE(isListOfObjects(data["list"], 3)); }},
      {"GET", "/api/search/suggest?q=%E6%98%9F&limit=8", nullptr, false,
       [](const Json& data) {
         ASSERT_TRUE(isListOfObjects(data["suggestions"]));
         EXPECT_LE(data["suggestions"].size(), 8u);
         EXPECT_TRUE(hasKeys(data["suggestions"][0], {"name", "type_name"}));
       }},
      {"GET", "/api/search/hot", nullptr, false,
       [](const Json& data) {
         ASSERT_TRUE(isListOfObjects(data["list"], 10));
         EXPECT_TRUE(data["list"][0]["keyword"].is_string());
       }},
      {"GET", "/api/categories", nullptr, false,
       [](const Json& data) {
         ASSERT_TRUE(isListOfObjects(data, 4));
         EXPECT_TRUE(hasKeys(data[0], {"type_id", "type_name", "filters"}));
         for (const char* key : {"areas", "classes", "years"}) {
           EXPECT_TRUE(data[0]["filters"][key].is_array()) << key;
         }
       }},
      {"GET", "/api/category?type=0&page=1&limit=15", nullptr, false,
       [](const Json& data) { EXPECT_EQ(data["list"].size(), 15u); }},
      {"GET", "/api/rank?board=week&page=1&page_size=20", nullptr, false,
       [](const Json& data) {
         ASSERT_EQ(data["list"].size(), 20u);
         EXPECT_TRUE(hasKeys(data["list"][0], {"id", "vod_id", "name", "image", "rank",
                                               "rank_change", "is_new", "heat_value", "genres"}));
         EXPECT_EQ(data["list"][0]["rank"], 1);
         EXPECT_EQ(data["has_more"], true);
       }},
      {"GET", "/api/schedule", nullptr, false,
       [](const Json& data) {
         for (int day = 1; day <= 7; ++day) {
           const Json& entries = data[std::to_string(day)];
           ASSERT_TRUE(isListOfObjects(entries)) << day;
           EXPECT_TRUE(hasKeys(entries[0], {"vod_id", "vod_name", "vod_pic", "remark", "vod_year",
                                            "vod_area", "vod_class", "vod_score", "type_id"}));
           EXPECT_TRUE(entries[0]["vod_score"].is_number());
         }
       }},
      {"GET", "/api/tv/live", nullptr, false,
       [](const Json& data) {
         ASSERT_TRUE(isListOfObjects(data["groups"], 2));
         std::size_t channels = 0;
         for (const Json& group : data["groups"]) {
           for (const Json& channel : group["channels"]) {
             EXPECT_TRUE(hasKeys(channel, {"id", "name", "originalUrl", "sourceCode"}));
             ++channels;
           }
         }
         EXPECT_GE(channels, 6u);
       }},
      {"GET", "/api/recommend/for-you?page=1&page_size=20", nullptr, false,
       [](const Json& data) { EXPECT_EQ(data["list"].size(), 20u); }},
      {"GET", "/api/renren/homepage", nullptr, false,
       [](const Json& data) {
         ASSERT_TRUE(isListOfObjects(data["banners"]));
         EXPECT_TRUE(hasKeys(data["banners"][0],
                             {"vod_id", "name", "blurb", "banner_url", "tv_preview_video_url"}));
         ASSERT_TRUE(isListOfObjects(data["modules"]));
         EXPECT_TRUE(hasKeys(data["modules"][0], {"name", "sortOrder", "visible", "content"}));
         EXPECT_TRUE(isListOfObjects(data["modules"][0]["content"]));
         EXPECT_TRUE(hasKeys(data, {"latest", "hotRanking", "guessLike"}));
       }},
      {"GET", "/api/guest/config", nullptr, false,
       [](const Json& data) {
         EXPECT_TRUE(
             hasKeys(data["guest_config"], {"enabled", "free_videos_count", "ads_per_unlock",
                                            "videos_per_unlock", "unlock_duration_minutes"}));
       }},
      {"GET", "/api/comments?video_id=1013&page=1&limit=20&sort=hottest", nullptr, false,
       [](const Json& data) {
         ASSERT_TRUE(isListOfObjects(data["comments"]));
         EXPECT_TRUE(hasKeys(data, {"current_page", "last_page", "total"}));
         EXPECT_TRUE(
             hasKeys(data["comments"][0], {"id", "content", "created_at", "likes_count",
                                           "replies_count", "is_liked", "user", "replies"}));
       }},
      {"GET", "/api/comments/1/replies?page=1&limit=10", nullptr, false,
       [](const Json& data) {
         EXPECT_TRUE(data["replies"].is_array());
         EXPECT_TRUE(hasKeys(data, {"current_page", "last_page"}));
       }},
      {"POST", "/api/comments", Json{{"video_id", "1013"}, {"content", "好看！"}}, true,
       [](const Json& data) {
         EXPECT_TRUE(hasKeys(data, {"id", "content", "user"}));
       }},
      {"POST", "/api/comments/1/like", nullptr, true,
       [](const Json& data) { EXPECT_EQ(data["liked"], true); }},
      {"DELETE", "/api/comments/1/like", nullptr, true,
       [](const Json& data) { EXPECT_EQ(data["liked"], false); }},
      {"POST", "/api/videos/parse-url",
       Json{{"url", episodeUrl.toStdString()}, {"source_code", "lanzhou"}}, false,
       [](const Json& data) {
         EXPECT_EQ(data["parsed"], true);
         EXPECT_TRUE(data["parsed_url"].get<std::string>().find("/media/") != std::string::npos);
       }},
      {"GET", "/api/captcha/rotate", nullptr, false,
       [](const Json& data) {
         EXPECT_TRUE(hasKeys(data, {"id", "master_image", "thumb_image"}));
         EXPECT_EQ(data["master_image"].get<std::string>().rfind("data:image/png;base64,", 0), 0u);
       }},
      {"GET", "/api/vip/status", nullptr, true,
       [](const Json& data) { EXPECT_EQ(data["is_vip"], false); }},
      {"GET", "/api/sync/watch_history?page=1&page_size=100", nullptr, true,
       [](const Json& data) { EXPECT_TRUE(data["items"].is_array()); }},
      {"GET", "/api/sync/favorites?page=1&page_size=500", nullptr, true,
       [](const Json& data) { EXPECT_TRUE(data["items"].is_array()); }},
      {"GET", "/api/sync/watch_statistics", nullptr, true,
       [](const Json& data) {
         EXPECT_TRUE(hasKeys(data, {"totalWatchSeconds", "uniqueVideoIds"}));
       }},
      {"GET", "/api/user/feedback/history?page=1&page_size=50", nullptr, true,
       [](const Json& data) {
         ASSERT_TRUE(isListOfObjects(data["items"], 2));
         EXPECT_TRUE(hasKeys(data["items"][0], {"id", "feedback_type", "content", "status",
                                                "admin_remark", "created_at", "updated_at"}));
         EXPECT_TRUE(data["has_more"].is_boolean());
       }},
      {"POST", "/api/feedback/submit",
       Json{{"feedback_type", "功能建议"},
            {"content", "希望支持更多字幕样式"},
            {"contact", ""},
            {"device_info", Json{{"client", "desktop"}}}},
       false, [](const Json& data) { EXPECT_TRUE(data["id"].is_number_integer()); }},
      {"GET", "/api/notifications?page=1&page_size=20", nullptr, false,
       [](const Json& data) {
         ASSERT_TRUE(isListOfObjects(data["notifications"]));
         EXPECT_TRUE(
             hasKeys(data["notifications"][0], {"id", "title", "content", "type", "created_at"}));
       }},
      {"GET", "/api/notifications/unread-count", nullptr, false,
       [](const Json& data) {
         EXPECT_TRUE(hasKeys(data, {"system", "update", "total"}));
       }},
      {"GET", "/api/user/notifications?page=1&page_size=20&type=comment_reply", nullptr, true,
       [](const Json& data) {
         ASSERT_TRUE(isListOfObjects(data["items"]));
         EXPECT_TRUE(data["items"][0]["extra_data"].is_string());
       }},
      {"GET", "/api/user/notifications/unread-count", nullptr, true,
       [](const Json& data) {
         EXPECT_TRUE(
             hasKeys(data, {"system", "update", "feedback_reply", "comment_reply", "total"}));
         EXPECT_EQ(data["feedback_reply"], 1);
       }},
      {"PUT", "/api/notifications/1/read", nullptr, true, [](const Json&) {}},
      {"PUT", "/api/notifications/read-all?type=system", nullptr, true,
       [](const Json& data) { EXPECT_TRUE(data["marked"].is_number_integer()); }},
      {"PUT", "/api/user/notifications/1001/read", nullptr, true, [](const Json&) {}},
      {"PUT", "/api/user/notifications/read-all?type=comment_reply", nullptr, true,
       [](const Json&) {}},
      {"GET", "/api/user/default-avatars", nullptr, true,
       [](const Json& data) {
         ASSERT_TRUE(isListOfObjects(data["categories"]));
         EXPECT_TRUE(hasKeys(data["categories"][0], {"name", "avatars"}));
       }},
      {"GET", "/api/desktop/custom-pages", nullptr, false,
       [](const Json& data) {
         ASSERT_TRUE(isListOfObjects(data, 2));
         EXPECT_TRUE(hasKeys(data[0], {"id", "title", "url", "icon", "sort_order", "enabled",
                                       "display_position", "open_mode"}));
       }},
      {"GET", "/api/pc/meta", nullptr, false,
       [](const Json& data) {
         EXPECT_TRUE(hasKeys(data, {"update", "maintenance", "description"}));
         EXPECT_TRUE(hasKeys(data["update"], {"version", "version_code", "download_url"}));
       }},
      {"GET", "/api/app/meta", nullptr, false,
       [](const Json& data) { EXPECT_TRUE(hasKeys(data, {"update"})); }},
      {"GET", "/api/version", nullptr, false,
       [](const Json& data) { EXPECT_EQ(data["version_code"], 8); }},
      {"POST", "/api/auth/tv/qrcode/create",
       Json{{"tv_device_id", "test-device"}, {"device_name", "PC客户端"}, {"platform", "pc"}},
       false,
       [](const Json& data) {
         EXPECT_TRUE(hasKeys(data, {"qr_content", "qr_token", "expires_in"}));
       }},
      {"PUT", "/api/user/profile", Json{{"nickname", "新名字"}}, true,
       [](const Json& data) { EXPECT_EQ(data["user"]["nickname"], "新名字"); }},
      {"PUT", "/api/user/avatar",
       Json{{"avatar_url", (kBase + "/posters/avatar-3.png").toStdString()}}, true,
       [](const Json& data) {
         EXPECT_TRUE(hasKeys(data["user"], {"id", "avatar"}));
       }},
      {"POST", "/api/user/security/set-questions",
       Json{{"currentPassword", "demo123456"},
            {"questions",
             Json::array({Json{{"question", "您最喜欢的一种水果是？"}, {"answer", "杏"}}})}},
       true, [](const Json&) {}},
      {"POST", "/api/sync/watch_history/item",
       Json{{"vodId", "1013"},
            {"vodName", "长街灯火"},
            {"progress", 30},
            {"duration", 2700},
            {"lastWatchTime", "2025-05-10T10:00:00.000Z"}},
       true, [](const Json&) {}},
      {"DELETE", "/api/sync/watch_history/item", Json{{"vodId", "1013"}}, true, [](const Json&) {}},
      {"DELETE", "/api/sync/watch_history/clear", nullptr, true, [](const Json&) {}},
      {"POST", "/api/sync/favorites", Json{{"items", Json::array()}}, true, [](const Json&) {}},
      {"POST", "/api/sync/favorites/item",
       Json{{"id", "1001"}, {"title", "雾港来信"}, {"favoriteOpAt", "2025-05-10T10:00:00.000Z"}},
       true, [](const Json&) {}},
      {"DELETE", "/api/sync/favorites/item",
       Json{{"id", "1001"}, {"deleteOpAt", "2025-05-10T11:00:00.000Z"}, {"deviceId", "desktop"}},
       true, [](const Json&) {}},
      {"POST", "/api/sync/watch_statistics",
       Json{{"totalWatchSeconds", 120}, {"uniqueVideoIds", Json::array({"1001"})}}, true,
       [](const Json&) {}},
      {"POST", "/api/auth/logout", nullptr, true, [](const Json&) {}},
  };

  for (const EndpointCase& entry : cases) {
    SCOPED_TRACE(std::string(entry.method) + " " + entry.path.toStdString());
    const Result result =
        call(entry.method, entry.path, entry.body, entry.signedIn ? token : QString());
    ASSERT_EQ(result.status, 200) << result.raw.left(300).toStdString();
    ASSERT_EQ(result.code(), 0) << result.raw.left(300).toStdString();
    ASSERT_TRUE(result.body.contains("msg"));
    entry.check(result.data());
  }
}

TEST_F(EndpointTableTest, SignedInEndpointsRefuseGuestsWithCode4011) {
  const std::vector<std::pair<const char*, QString>> endpoints = {
      {"GET", "/api/vip/status"},
      {"GET", "/api/sync/watch_history?page=1&page_size=100"},
      {"POST", "/api/sync/watch_history/item"},
      {"DELETE", "/api/sync/watch_history/clear"},
      {"GET", "/api/sync/favorites"},
      {"POST", "/api/sync/favorites"},
      {"GET", "/api/sync/watch_statistics"},
      {"GET", "/api/user/feedback/history"},
      {"GET", "/api/user/notifications"},
      {"PUT", "/api/user/password"},
      {"POST", "/api/comments"},
      {"POST", "/api/comments/1/like"},
  };
  for (const auto& [method, path] : endpoints) {
    SCOPED_TRACE(std::string(method) + " " + path.toStdString());
    const Result result = call(method, path);
    EXPECT_EQ(result.status, 401);
    EXPECT_EQ(result.code(), 4011);
    EXPECT_EQ(result.msg(), QStringLiteral("请先登录"));
  }
}

TEST_F(EndpointTableTest, UnknownPathsAndMethodsAreRefused) {
  const Result unknown = call("GET", "/api/no-such-thing");
  EXPECT_EQ(unknown.status, 404);
  EXPECT_EQ(unknown.code(), 404);

  const Result wrongMethod = call("DELETE", "/api/categories");
  EXPECT_EQ(wrongMethod.status, 405);

  const Result missingVideo = call("GET", "/api/videos/99999");
  EXPECT_EQ(missingVideo.status, 404);
  EXPECT_EQ(missingVideo.code(), 404);
  const Result notAnId = call("GET", "/api/videos/abc");
  EXPECT_EQ(notAnId.code(), 404);
}

}  // namespace
}  // namespace vorn::testing
