// The content and browsing calls of the API client against the fake service
// through the sealed transport: what each call sends, how it reads the reply
// and what it does with every kind of failure.
#include <gtest/gtest.h>

#include <QTest>
#include <functional>
#include <memory>
#include <vector>

#include "app/services/api/api_test_support.h"
#include "platform/http/interceptor.h"

namespace vorn {
namespace {

using namespace std::chrono_literals;
using Json = vorn::Json;
using platform::HttpError;
using platform::RequestOptions;
using testing::FakeReply;
using testing::RecordedRequest;

using CallRun = std::function<QCoro::Task<Json>(ApiService&)>;

QCoro::Task<Json> asJson(QCoro::Task<std::optional<Json>> task) {
  const std::optional<Json> value = co_await std::move(task);
  co_return value ? *value : Json();
}

QCoro::Task<Json> asJson(QCoro::Task<void> task) {
  co_await std::move(task);
  co_return Json();
}

// Keeps every request as the call handed it to the shared client.
class RecordingStage : public platform::Interceptor {
 public:
  explicit RecordingStage(std::vector<RequestOptions>& seen) : seen_(seen) {}
  QCoro::Task<platform::RequestOutcome> onRequest(RequestOptions options) override {
    seen_.push_back(options);
    co_return platform::RequestOutcome::next(std::move(options));
  }

 private:
  std::vector<RequestOptions>& seen_;
};

QList<std::pair<QString, QString>> queryOf(const RecordedRequest& request) {
  return request.query.queryItems(QUrl::FullyDecoded);
}

// A reply outside the envelope whose body is no JSON (an error page of a
// proxy on the way).
FakeReply plainText(const QByteArray& body, int status = 200) {
  return testing::SealedTransportPeer::unsealed(FakeReply::text(body, status));
}

// A list of `count` small entries.
Json entries(int count) {
  Json list = Json::array();
  for (int index = 0; index < count; ++index) list.push_back({{"id", index}});
  return list;
}

class ApiContentCallsTest : public testing::ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    setRequestSettings(0, 1);
    init(*main);
  }

  ApiService& api() { return *main->api; }

  void serve(const QByteArray& method, const QString& path, const FakeReply& reply) {
    sealed.setReply(method, path, reply);
  }

  RecordedRequest lastTo(const QString& path) {
    const QList<RecordedRequest> requests = sealed.innerRequestsTo(path);
    if (requests.isEmpty()) {
      ADD_FAILURE() << "no request to " << path.toStdString();
      return {};
    }
    return requests.last();
  }

  std::vector<RequestOptions>& recordRequests() {
    main->client.interceptors().insert(main->client.interceptors().begin(),
                                       std::make_shared<RecordingStage>(handed_));
    return handed_;
  }

 private:
  std::vector<RequestOptions> handed_;
};

// ---- what each call sends ----

TEST_F(ApiContentCallsTest, EachCallSendsItsRequest) {
  using Query = QList<std::pair<QString, QString>>;
  const struct {
    const char* name;
    CallRun run;
    QByteArray method;
    QString path;
    Query query;
    const char* body = nullptr;  // JSON text, member order as sent; empty: no body
  } cases[] = {
      {"detail", [](ApiService& a) { return a.fetchVideoDetail(42); }, "GET", "/api/videos/42", {}},
      {"search with defaults",
       [](ApiService& a) { return a.search(QStringLiteral("海 边"), 2, std::nullopt); },
       "GET",
       "/api/search",
       {{"keyword", "海 边"}, {"page", "2"}, {"limit", "20"}}},
      {"search with filters and sort",
       [](ApiService& a) {
         ApiService::SearchOptions options;
         options.typeIds = {"1", "2"};
         options.years = {"2023"};
         options.areas = {"大陆", "香港"};
         options.sort = "hot";
         options.limit = 28;
         return a.search(QStringLiteral("k"), 1, std::nullopt, options);
       },
       "GET",
       "/api/search",
       {{"keyword", "k"},
        {"page", "1"},
        {"limit", "28"},
        {"type_ids", "1,2"},
        {"years", "2023"},
        {"areas", "大陆,香港"},
        {"sort", "hot"}}},
      {"actor search",
       [](ApiService& a) { return a.searchActors("某人", 3, std::nullopt); },
       "GET",
       "/api/search/actors",
       {{"actor", "某人"}, {"page", "3"}, {"limit", "28"}}},
      {"suggestions",
       [](ApiService& a) { return a.fetchSearchSuggestions("  剧 "); },
       "GET",
       "/api/search/suggest",
       {{"q", "剧"}, {"limit", "8"}}},
      {"hot", [](ApiService& a) { return a.fetchSearchHot(); }, "GET", "/api/search/hot", {}},
      {"categories",
       [](ApiService& a) { return a.fetchCategories(); },
       "GET",
       "/api/categories",
       {}},
      {"category listing",
       [](ApiService& a) {
         return a.fetchVideosByCategoryRaw({{"type", "2"}, {"areas", "日本"}, {"page", "3"}});
       },
       "GET",
       "/api/category",
       {{"type", "2"}, {"areas", "日本"}, {"page", "3"}}},
      {"latest",
       [](ApiService& a) { return a.fetchLatestVod(); },
       "GET",
       "/api/category",
       {{"type", "0"}, {"page", "1"}, {"limit", "15"}}},
      {"ranking with a category",
       [](ApiService& a) { return a.fetchRankingResult("week", 7, 2); },
       "GET",
       "/api/rank",
       {{"board", "week"}, {"page", "2"}, {"page_size", "20"}, {"category_id", "7"}}},
      {"ranking with category 0",
       [](ApiService& a) { return a.fetchRankingResult("day", 0, 1); },
       "GET",
       "/api/rank",
       {{"board", "day"}, {"page", "1"}, {"page_size", "20"}}},
      {"ranking page 1",
       [](ApiService& a) { return a.fetchRanking("month"); },
       "GET",
       "/api/rank",
       {{"board", "month"}, {"page", "1"}, {"page_size", "20"}}},
      {"schedule",
       [](ApiService& a) { return asJson(a.fetchSchedule()); },
       "GET",
       "/api/schedule",
       {}},
      {"live", [](ApiService& a) { return a.fetchTvLive(); }, "GET", "/api/tv/live", {}},
      {"recommendations",
       [](ApiService& a) { return asJson(a.fetchRecommendForYou(12, 3)); },
       "GET",
       "/api/recommend/for-you",
       {{"page", "3"}, {"page_size", "12"}}},
      {"home",
       [](ApiService& a) { return asJson(a.fetchRenrenHomepage()); },
       "GET",
       "/api/renren/homepage",
       {}},
      {"guest rules",
       [](ApiService& a) { return a.fetchGuestConfig(); },
       "GET",
       "/api/guest/config",
       {}},
      {"comments",
       [](ApiService& a) { return a.fetchComments("1001", "hottest"); },
       "GET",
       "/api/comments",
       {{"video_id", "1001"}, {"page", "1"}, {"limit", "20"}, {"sort", "hottest"}}},
      {"replies",
       [](ApiService& a) { return a.fetchCommentReplies(77, 2); },
       "GET",
       "/api/comments/77/replies",
       {{"page", "2"}, {"limit", "10"}}},
      {"new comment",
       [](ApiService& a) { return a.createComment("好看", std::nullopt, std::nullopt, "1001"); },
       "POST",
       "/api/comments",
       {},
       R"({"video_id":"1001","content":"好看"})"},
      {"reply to a reply",
       [](ApiService& a) { return a.createComment("同意", 5, 9, "1001"); },
       "POST",
       "/api/comments",
       {},
       R"({"video_id":"1001","content":"同意","parent_id":5,"reply_to_comment_id":9})"},
      {"like",
       [](ApiService& a) { return asJson(a.toggleCommentLike(77, false)); },
       "POST",
       "/api/comments/77/like",
       {}},
      {"unlike",
       [](ApiService& a) { return asJson(a.toggleCommentLike(77, true)); },
       "DELETE",
       "/api/comments/77/like",
       {}},
  };
  sealed.setRouter([](const RecordedRequest&) { return FakeReply::json(testing::ok()); });
  for (const auto& entry : cases) {
    SCOPED_TRACE(entry.name);
    const qsizetype before = sealed.innerRequestsTo(entry.path).size();
    testing::waitForOutcome(entry.run(api()));
    ASSERT_EQ(sealed.innerRequestsTo(entry.path).size(), before + 1);
    const RecordedRequest request = lastTo(entry.path);
    EXPECT_EQ(request.method, entry.method);
    EXPECT_EQ(queryOf(request), entry.query);
    if (entry.body == nullptr) {
      EXPECT_TRUE(request.body.isEmpty()) << request.body.toStdString();
    } else {
      EXPECT_EQ(request.body, QByteArray(entry.body));
    }
  }
}

TEST_F(ApiContentCallsTest, DetailRequestIsMarkedAndAsksForJson) {
  std::vector<RequestOptions>& handed = recordRequests();
  serve("GET", "/api/videos/9", FakeReply::json(testing::ok({{"id", 9}})));
  EXPECT_EQ(testing::expectValue(api().fetchVideoDetail(9)), Json({{"id", 9}}));
  ASSERT_FALSE(handed.empty());
  EXPECT_EQ(handed.front().extra.value("_detail_request", false), true);
  const RecordedRequest inner = lastTo("/api/videos/9");
  EXPECT_EQ(inner.header("Accept"), "application/json");
  EXPECT_EQ(inner.header("Content-Type"), "application/json");
}

TEST_F(ApiContentCallsTest, LiveCatalogueHasItsOwnTimeLimits) {
  std::vector<RequestOptions>& handed = recordRequests();
  serve("GET", "/api/tv/live", FakeReply::json(testing::ok({{"groups", Json::array()}})));
  testing::expectValue(api().fetchTvLive());
  ASSERT_FALSE(handed.empty());
  EXPECT_EQ(handed.front().connectTimeout, 10s);
  EXPECT_EQ(handed.front().sendTimeout, 10s);
  EXPECT_EQ(handed.front().receiveTimeout, 45s);
}

TEST_F(ApiContentCallsTest, SearchTokenTravelsOnlyWhenNotEmpty) {
  serve("GET", "/api/search", FakeReply::json(testing::ok()));
  serve("GET", "/api/search/actors", FakeReply::json(testing::ok()));
  const struct {
    std::optional<QString> token;
    QByteArray sent;
  } cases[] = {{std::nullopt, {}}, {QString(), {}}, {QStringLiteral("tok-1"), "tok-1"}};
  for (const auto& entry : cases) {
    testing::expectValue(api().search("k", 1, entry.token));
    testing::expectValue(api().searchActors("a", 1, entry.token));
    for (const char* path : {"/api/search", "/api/search/actors"}) {
      const RecordedRequest request = lastTo(path);
      EXPECT_EQ(request.hasHeader("X-Search-Token"), !entry.sent.isEmpty()) << path;
      EXPECT_EQ(request.header("X-Search-Token"), entry.sent) << path;
    }
  }
}

// ---- calls that fail with a user text ----

TEST_F(ApiContentCallsTest, CallsForWhatTheUserAskedForFailWithTheirTexts) {
  // Columns: the detail, the ranking, the live catalogue, the guest rules and
  // the comment calls. kPassed: the request's own failure reaches the caller.
  const std::string kPassed = "<the client's failure>";
  enum Column { detail, ranking, live, guest, comment };
  const struct {
    const char* name;
    FakeReply reply;
    std::string expected[5];
  } rows[] = {
      {"another code with msg and message",
       FakeReply::json({{"code", 7}, {"msg", "忙"}, {"message", "别的"}}),
       {"忙 (code=7)", "别的", "直播目录请求失败（HTTP 200，code=7）", "忙", "忙"}},
      {"message only",
       FakeReply::json({{"code", 7}, {"message", "没了"}}),
       {"没了 (code=7)", "没了", "直播目录请求失败（HTTP 200，code=7）", "游客配置获取失败",
        "没了"}},
      {"no message",
       FakeReply::json({{"code", 7}, {"data", nullptr}}),
       {"服务端返回错误 (code=7)", "榜单加载失败", "直播目录请求失败（HTTP 200，code=7）",
        "游客配置获取失败", "评论请求失败"}},
      {"not JSON (outside the envelope)",
       plainText("<html>oops</html>"),
       {"API 响应数据格式错误: 无法解析 JSON 字符串", "榜单加载失败",
        "直播目录请求失败（HTTP 200，code=无业务码）", "游客配置获取失败", "评论服务响应格式错误"}},
      {"a JSON list",
       FakeReply::json(Json::array({1, 2})),
       {"API 响应数据格式错误: array", "榜单加载失败",
        "直播目录请求失败（HTTP 200，code=无业务码）", "游客配置获取失败", "评论服务响应格式错误"}},
      {"a JSON number",
       FakeReply::json(12),
       {"API 响应数据格式错误: number", "榜单加载失败",
        "直播目录请求失败（HTTP 200，code=无业务码）", "游客配置获取失败", "评论服务响应格式错误"}},
      {"404",
       FakeReply::json({{"code", 404}, {"msg", "不存在"}}, 404),
       {"视频不存在或已下架 (code=404)", "不存在", "直播目录请求失败（HTTP 404，code=404）",
        "不存在", "不存在"}},
      {"500",
       FakeReply::json({{"code", 500}, {"msg", "坏了"}}, 500),
       {kPassed, kPassed, "直播目录请求失败（HTTP 500，code=500）", kPassed, kPassed}},
      {"connection closed",
       FakeReply::dropped(),
       {kPassed, kPassed, "直播目录请求失败（HTTP 未知，code=无业务码）", kPassed, kPassed}},
  };
  const struct {
    const char* name;
    QByteArray method;
    QString path;
    Column column;
    CallRun run;
  } calls[] = {
      {"detail", "GET", "/api/videos/5", detail,
       [](ApiService& a) { return a.fetchVideoDetail(5); }},
      {"ranking", "GET", "/api/rank", ranking,
       [](ApiService& a) { return a.fetchRankingResult("day", std::nullopt, 1); }},
      {"live", "GET", "/api/tv/live", live, [](ApiService& a) { return a.fetchTvLive(); }},
      {"guest", "GET", "/api/guest/config", guest,
       [](ApiService& a) { return a.fetchGuestConfig(); }},
      {"comments", "GET", "/api/comments", comment,
       [](ApiService& a) { return a.fetchComments("5", "newest"); }},
      {"replies", "GET", "/api/comments/3/replies", comment,
       [](ApiService& a) { return a.fetchCommentReplies(3, 1); }},
      {"create", "POST", "/api/comments", comment,
       [](ApiService& a) { return a.createComment("x", std::nullopt, std::nullopt, "5"); }},
      {"like", "POST", "/api/comments/3/like", comment,
       [](ApiService& a) { return asJson(a.toggleCommentLike(3, false)); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    for (const auto& call : calls) {
      SCOPED_TRACE(call.name);
      serve(call.method, call.path, row.reply);
      const auto outcome = testing::waitForOutcome(call.run(api()));
      ASSERT_TRUE(outcome.error) << outcome.value->dump();
      const std::string& expected = row.expected[call.column];
      bool isHttpError = false;
      try {
        std::rethrow_exception(outcome.error);
      } catch (const HttpError&) {
        isHttpError = true;
      } catch (...) {
      }
      if (expected == kPassed) {
        EXPECT_TRUE(isHttpError) << platform::errorText(outcome.error).toStdString();
      } else {
        EXPECT_FALSE(isHttpError);
        EXPECT_EQ(platform::errorText(outcome.error).toStdString(), expected);
      }
    }
  }
}

TEST_F(ApiContentCallsTest, DetailFailsWithTheTextOfItsCode) {
  const struct {
    Json body;
    std::string expected;
  } cases[] = {
      {{{"code", 4011}, {"msg", "x"}}, "请先登录后再查看视频详情（当前后台已关闭游客模式）"},
      {{{"code", 4012}}, "请先登录后再查看视频详情（当前后台已关闭游客模式）"},
      {{{"code", 4013}}, "登录已过期，请重新登录"},
      {{{"code", 4014}}, "登录凭证无效，请重新登录"},
      {{{"code", 4015}}, "登录凭证无效，请重新登录"},
      {{{"code", 4019}}, "会话已失效，请重新登录"},
      {{{"code", 4020}}, "密码已被修改，请重新登录"},
      {{{"code", 4001}, {"msg", "签名过期"}}, "请求校验失败：签名过期"},
      {{{"code", 4002}, {"msg", "时间戳无效"}}, "请求校验失败：时间戳无效"},
      {{{"code", 4005}, {"message", "重放"}}, "请求校验失败：重放"},
      {{{"code", 4002}, {"msg", ""}}, "请求校验失败：请重启客户端后重试"},
      {{{"code", 4003}}, "请求校验失败：请重启客户端后重试"},
      {{{"code", 4000}, {"msg", "x"}}, "x (code=4000)"},
      {{{"code", 4006}}, "服务端返回错误 (code=4006)"},
      {{{"code", 404}, {"msg", "x"}}, "视频不存在或已下架 (code=404)"},
      {{{"code", -1}, {"msg", 12}}, "12 (code=-1)"},
  };
  for (const auto& entry : cases) {
    SCOPED_TRACE(entry.body.dump());
    serve("GET", "/api/videos/8", FakeReply::json(entry.body, 200));
    testing::expectFailure<platform::Error>(api().fetchVideoDetail(8), entry.expected);
  }
}

TEST_F(ApiContentCallsTest, DetailGivesDataOrTheWholeBody) {
  const Json detail = {{"vod_id", 8}, {"vod_name", "片"}};
  const struct {
    const char* name;
    FakeReply reply;
    Json expected;
  } cases[] = {
      {"data object", FakeReply::json({{"code", 0}, {"data", detail}}), detail},
      {"data object with another status", FakeReply::json({{"code", 0}, {"data", detail}}, 404),
       detail},
      {"no code", FakeReply::json(detail), detail},
      {"data is a list",
       FakeReply::json({{"code", 0}, {"data", {1, 2}}}),
       {{"code", 0}, {"data", {1, 2}}}},
      {"no data", FakeReply::json({{"code", 0}, {"msg", "ok"}}), {{"code", 0}, {"msg", "ok"}}},
      {"text of a JSON object", FakeReply::json(Json(Json({{"code", 0}, {"data", detail}}).dump())),
       detail},
  };
  for (const auto& entry : cases) {
    SCOPED_TRACE(entry.name);
    serve("GET", "/api/videos/8", entry.reply);
    EXPECT_EQ(testing::expectValue(api().fetchVideoDetail(8)), entry.expected);
  }
  serve("GET", "/api/videos/8", FakeReply::json(Json("[1, 2]")));
  testing::expectFailure<platform::FormatError>(api().fetchVideoDetail(8),
                                                "API 响应数据格式错误: 无法解析 JSON 字符串");
}

TEST_F(ApiContentCallsTest, RankingPageTellsWhetherMoreFollow) {
  const struct {
    const char* name;
    Json data;
    Json expected;
  } cases[] = {
      {"list of 20", entries(20), {{"list", entries(20)}, {"has_more", true}}},
      {"list of 19", entries(19), {{"list", entries(19)}, {"has_more", false}}},
      {"object of 20", {{"list", entries(20)}}, {{"list", entries(20)}, {"has_more", true}}},
      {"object of 19",
       {{"list", entries(19)}, {"has_more", "yes"}},
       {{"list", entries(19)}, {"has_more", false}}},
      {"explicit true wins",
       {{"list", entries(3)}, {"has_more", true}},
       {{"list", entries(3)}, {"has_more", true}}},
      {"explicit false wins",
       {{"list", entries(25)}, {"has_more", false}},
       {{"list", entries(25)}, {"has_more", false}}},
  };
  for (const auto& entry : cases) {
    SCOPED_TRACE(entry.name);
    serve("GET", "/api/rank", FakeReply::json(testing::ok(entry.data)));
    EXPECT_EQ(testing::expectValue(api().fetchRankingResult("day", std::nullopt, 1)),
              entry.expected);
    EXPECT_EQ(testing::expectValue(api().fetchRanking("day")), entry.expected["list"]);
  }
  for (const Json& data : {Json(), Json({{"list", "none"}}), Json("list")}) {
    SCOPED_TRACE(data.dump());
    serve("GET", "/api/rank", FakeReply::json({{"code", 0}, {"data", data}}));
    testing::expectFailure<platform::FormatError>(api().fetchRankingResult("day", 3, 1),
                                                  "榜单数据格式错误");
    EXPECT_EQ(testing::expectValue(api().fetchRanking("day")), Json::array());
  }
  serve("GET", "/api/rank", FakeReply::json({{"code", 0}, {"data", entries(2)}}, 201));
  testing::expectFailure<platform::Error>(api().fetchRankingResult("day", 3, 1), "榜单加载失败");
}

TEST_F(ApiContentCallsTest, LiveCatalogueAcceptsCodeZeroWhateverTheStatus) {
  const Json data = {{"groups", {{{"name", "央视"}}}}};
  serve("GET", "/api/tv/live", FakeReply::json(testing::ok(data), 202));
  EXPECT_EQ(testing::expectValue(api().fetchTvLive()), data);
  serve("GET", "/api/tv/live", FakeReply::json({{"code", 0}, {"data", {1}}}));
  testing::expectFailure<platform::Error>(api().fetchTvLive(),
                                          "直播目录请求失败（HTTP 200，code=0）");
  serve("GET", "/api/tv/live", FakeReply::json({{"code", 5}}));
  testing::expectFailure<platform::Error>(api().fetchTvLive(),
                                          "直播目录请求失败（HTTP 200，code=5）");
}

TEST_F(ApiContentCallsTest, GuestRulesComeFromTheirOwnEntryElseFromData) {
  const Json rules = {{"enabled", false}, {"free_videos_count", 1}};
  const struct {
    const char* name;
    Json data;
    Json expected;
  } cases[] = {
      {"own entry", {{"guest_config", rules}, {"other", 1}}, rules},
      {"data itself", rules, rules},
      {"entry of another kind",
       {{"guest_config", "off"}, {"enabled", true}},
       {{"guest_config", "off"}, {"enabled", true}}},
  };
  for (const auto& entry : cases) {
    SCOPED_TRACE(entry.name);
    serve("GET", "/api/guest/config", FakeReply::json(testing::ok(entry.data), 403));
    EXPECT_EQ(testing::expectValue(api().fetchGuestConfig()), entry.expected);
  }
  serve("GET", "/api/guest/config", FakeReply::json({{"code", 0}, {"msg", "无"}, {"data", {}}}));
  testing::expectFailure<platform::Error>(api().fetchGuestConfig(), "无");
}

TEST_F(ApiContentCallsTest, DefaultGuestRulesAreANewMapEachTime) {
  Json first = ApiService::defaultGuestConfig();
  EXPECT_EQ(first.dump(),
            R"({"enabled":true,"download_enabled":false,"free_videos_count":3,)"
            R"("ads_per_unlock":1,"videos_per_unlock":5,"unlock_duration_minutes":60,)"
            R"("register_reward_vip_hours":24,"show_ad_vip_card":true,"show_invite_card":true,)"
            R"("show_renren_detail_vip_card":true})");
  first["enabled"] = false;
  EXPECT_EQ(ApiService::defaultGuestConfig()["enabled"], true);
}

// ---- comment replies ----

TEST(CommentResponseDataTest, ReadsDataOrFailsWithTheFirstMessage) {
  const struct {
    const char* name;
    Json body;
    std::optional<Json> data;  // none: fails with `message`
    std::string message{};
  } cases[] = {
      {"data map",
       {{"code", 0}, {"data", {{"comments", Json::array()}}}},
       Json({{"comments", Json::array()}})},
      {"data list", {{"code", 0}, {"data", {1}}}, Json::object()},
      {"no data", {{"code", 0}}, Json::object()},
      {"msg first", {{"code", 1}, {"error", "e"}, {"message", "m"}, {"msg", " 太长 "}}, {}, "太长"},
      {"message next", {{"code", 1}, {"error", "e"}, {"message", "m"}}, {}, "m"},
      {"error at the top", {{"code", 1}, {"error", "e"}, {"data", {{"msg", "d"}}}}, {}, "e"},
      {"msg of spaces ends the search",
       {{"code", 1}, {"msg", "   "}, {"message", "m"}},
       {},
       "评论请求失败"},
      {"error inside data", {{"code", 1}, {"data", {{"error", " 已删除 "}}}}, {}, "已删除"},
      {"msg inside data before error",
       {{"code", 1}, {"data", {{"error", "e"}, {"msg", "d"}}}},
       {},
       "d"},
      {"a number as message", {{"code", 1}, {"msg", 429}}, {}, "429"},
      {"null message skipped", {{"code", 1}, {"msg", nullptr}, {"message", "m"}}, {}, "m"},
      {"no message", {{"code", 1}, {"data", {1}}}, {}, "评论请求失败"},
      {"no code", {{"msg", "没有业务码"}}, {}, "没有业务码"},
      {"not an object", Json::array(), {}, "评论服务响应格式错误"},
      {"a text", Json("{}"), {}, "评论服务响应格式错误"},
  };
  for (const auto& entry : cases) {
    SCOPED_TRACE(entry.name);
    try {
      const Json data = ApiService::commentResponseData(entry.body);
      ASSERT_TRUE(entry.data) << data.dump();
      EXPECT_EQ(data, *entry.data);
    } catch (const platform::Error& failure) {
      ASSERT_FALSE(entry.data) << failure.what();
      EXPECT_EQ(failure.what(), entry.message);
    }
  }
}

TEST_F(ApiContentCallsTest, CommentCallsDoNotLookAtTheStatus) {
  const Json data = {{"comments", Json::array()}, {"total", 0}};
  serve("GET", "/api/comments", FakeReply::json(testing::ok(data), 422));
  EXPECT_EQ(testing::expectValue(api().fetchComments("1", "newest")), data);
  serve("DELETE", "/api/comments/3/like", FakeReply::json({{"code", 0}}, 404));
  testing::expectValue(api().toggleCommentLike(3, true));
  serve("DELETE", "/api/comments/3/like", FakeReply::json({{"code", 1}, {"msg", "未点赞"}}));
  testing::expectFailure<platform::Error>(api().toggleCommentLike(3, true), "未点赞");
}

// ---- search ----

TEST_F(ApiContentCallsTest, SearchGivesDataOrTheRefusalMap) {
  const struct {
    const char* name;
    FakeReply reply;
    Json expected;
  } cases[] = {
      {"data map", FakeReply::json(testing::ok({{"list", {1}}})), {{"list", {1}}}},
      {"data list", FakeReply::json(testing::ok(Json::array({1}))), Json::array({1})},
      {"captcha wanted",
       FakeReply::json({{"code", 4001}, {"msg", "请验证"}}),
       {{"error", 4001}, {"msg", "请验证"}}},
      {"code as text, no msg",
       FakeReply::json({{"code", "9"}}),
       {{"error", "9"}, {"msg", "搜索失败"}}},
      {"code 0 with status 429",
       FakeReply::json({{"code", 0}, {"msg", "慢点"}}, 429),
       {{"error", 0}, {"msg", "慢点"}}},
      {"not JSON (outside the envelope)",
       plainText("busy"),
       {{"error", nullptr}, {"msg", "搜索失败"}}},
  };
  for (const auto& entry : cases) {
    SCOPED_TRACE(entry.name);
    serve("GET", "/api/search", entry.reply);
    EXPECT_EQ(testing::expectValue(api().search("k", 1, std::nullopt)), entry.expected);
  }
  serve("GET", "/api/search", FakeReply::json(testing::ok(), 500));
  const auto failed = testing::waitForOutcome(api().search("k", 1, std::nullopt));
  ASSERT_TRUE(failed.error);
  EXPECT_THROW(std::rethrow_exception(failed.error), HttpError);
}

TEST_F(ApiContentCallsTest, ActorSearchFallsBackToTheKeywordSearchWhenNotFound) {
  const Json found = {{"list", {{{"id", 1}}}}};
  serve("GET", "/api/search", FakeReply::json(testing::ok(found)));
  const struct {
    const char* name;
    FakeReply reply;
  } notFound[] = {
      {"code 404", FakeReply::json({{"code", 404}, {"msg", "无此接口"}})},
      {"status 404", FakeReply::text("Not Found", 404)},
  };
  for (const auto& entry : notFound) {
    SCOPED_TRACE(entry.name);
    serve("GET", "/api/search/actors", entry.reply);
    const qsizetype searches = sealed.innerRequestsTo("/api/search").size();
    EXPECT_EQ(testing::expectValue(api().searchActors("演员甲", 2, QStringLiteral("t"))), found);
    ASSERT_EQ(sealed.innerRequestsTo("/api/search").size(), searches + 1);
    const RecordedRequest search = lastTo("/api/search");
    EXPECT_EQ(queryOf(search), (QList<std::pair<QString, QString>>{
                                   {"keyword", "演员甲"}, {"page", "2"}, {"limit", "28"}}));
    EXPECT_EQ(search.header("X-Search-Token"), "t");
  }

  const struct {
    const char* name;
    FakeReply reply;
    Json expected;
  } answered[] = {
      {"works", FakeReply::json(testing::ok(found)), found},
      {"captcha wanted",
       FakeReply::json({{"code", 4001}, {"msg", "请验证"}}),
       {{"error", 4001}, {"msg", "请验证"}}},
      {"object without code",
       FakeReply::json({{"msg", "?"}}, 403),
       {{"error", nullptr}, {"msg", "?"}}},
      {"not an object", plainText("denied", 403), {{"error", 403}, {"msg", "搜索失败"}}},
  };
  for (const auto& entry : answered) {
    SCOPED_TRACE(entry.name);
    serve("GET", "/api/search/actors", entry.reply);
    EXPECT_EQ(testing::expectValue(api().searchActors("演员甲", 1, std::nullopt)), entry.expected);
  }
  serve("GET", "/api/search/actors", FakeReply::json({{"code", 404}}, 503));
  const qsizetype searches = sealed.innerRequestsTo("/api/search").size();
  const auto failed = testing::waitForOutcome(api().searchActors("演员甲", 1, std::nullopt));
  ASSERT_TRUE(failed.error);
  EXPECT_THROW(std::rethrow_exception(failed.error), HttpError);
  EXPECT_EQ(sealed.innerRequestsTo("/api/search").size(), searches);
}

TEST_F(ApiContentCallsTest, BlankSuggestionKeywordSendsNothing) {
  const qsizetype before = service.requests().size();
  EXPECT_EQ(testing::expectValue(api().fetchSearchSuggestions(" \t ")), Json::array());
  EXPECT_EQ(service.requests().size(), before);
}

// ---- calls that fill part of a page ----

TEST_F(ApiContentCallsTest, PagePartsReadTheirData) {
  const Json card = {{"vod_id", 1}};
  const struct {
    const char* name;
    QString path;
    CallRun run;
    Json data;
    Json expected;
  } cases[] = {
      {"suggestion maps only",
       "/api/search/suggest",
       [](ApiService& a) { return a.fetchSearchSuggestions("x"); },
       {{"suggestions", {card, "text", 3, card}}},
       {card, card}},
      {"suggestions not a list",
       "/api/search/suggest",
       [](ApiService& a) { return a.fetchSearchSuggestions("x"); },
       {{"suggestions", card}},
       Json::array()},
      {"hot list in data",
       "/api/search/hot",
       [](ApiService& a) { return a.fetchSearchHot(); },
       {{"list", {"a", "b"}}},
       {"a", "b"}},
      {"hot data is the list",
       "/api/search/hot",
       [](ApiService& a) { return a.fetchSearchHot(); },
       {"a"},
       {"a"}},
      {"hot without a list",
       "/api/search/hot",
       [](ApiService& a) { return a.fetchSearchHot(); },
       {{"list", "a"}},
       Json::array()},
      {"categories",
       "/api/categories",
       [](ApiService& a) { return a.fetchCategories(); },
       {card},
       {card}},
      {"categories null", "/api/categories", [](ApiService& a) { return a.fetchCategories(); },
       nullptr, Json::array()},
      {"category list",
       "/api/category",
       [](ApiService& a) { return a.fetchLatestVod(); },
       {card},
       {card}},
      {"category items before a text list",
       "/api/category",
       [](ApiService& a) { return a.fetchVideosByCategoryRaw({}); },
       {{"list", "x"}, {"items", {card}}},
       {card}},
      {"category list before videos",
       "/api/category",
       [](ApiService& a) { return a.fetchVideosByCategoryRaw({}); },
       {{"videos", {1}}, {"list", {card}}},
       {card}},
      {"category vod_list",
       "/api/category",
       [](ApiService& a) { return a.fetchVideosByCategoryRaw({}); },
       {{"vod_list", {card}}},
       {card}},
      {"category nested data",
       "/api/category",
       [](ApiService& a) { return a.fetchVideosByCategoryRaw({}); },
       {{"data", {card}}},
       {card}},
      {"category without a list",
       "/api/category",
       [](ApiService& a) { return a.fetchVideosByCategoryRaw({}); },
       {{"total", 0}},
       Json::array()},
      {"schedule",
       "/api/schedule",
       [](ApiService& a) { return asJson(a.fetchSchedule()); },
       {{"monday", {card}}},
       {{"monday", {card}}}},
      {"schedule not a map",
       "/api/schedule",
       [](ApiService& a) { return asJson(a.fetchSchedule()); },
       {card},
       nullptr},
      {"recommendations",
       "/api/recommend/for-you",
       [](ApiService& a) { return asJson(a.fetchRecommendForYou(10)); },
       {{"list", {card}}},
       {{"list", {card}}}},
      {"home",
       "/api/renren/homepage",
       [](ApiService& a) { return asJson(a.fetchRenrenHomepage()); },
       {{"banners", {card}}},
       {{"banners", {card}}}},
      {"home not a map",
       "/api/renren/homepage",
       [](ApiService& a) { return asJson(a.fetchRenrenHomepage()); },
       {card},
       nullptr},
  };
  for (const auto& entry : cases) {
    SCOPED_TRACE(entry.name);
    serve("GET", entry.path, FakeReply::json(testing::ok(entry.data)));
    EXPECT_EQ(testing::expectValue(entry.run(api())), entry.expected);
  }
}

TEST_F(ApiContentCallsTest, PagePartsGiveAnEmptyResultForEveryFailure) {
  const struct {
    const char* name;
    QString path;
    CallRun run;
    Json empty;
  } calls[] = {
      {"suggestions", "/api/search/suggest",
       [](ApiService& a) { return a.fetchSearchSuggestions("x"); }, Json::array()},
      {"hot", "/api/search/hot", [](ApiService& a) { return a.fetchSearchHot(); }, Json::array()},
      {"categories", "/api/categories", [](ApiService& a) { return a.fetchCategories(); },
       Json::array()},
      {"category", "/api/category",
       [](ApiService& a) {
         return a.fetchVideosByCategoryRaw({{"type", "1"}});
       },
       Json::array()},
      {"latest", "/api/category", [](ApiService& a) { return a.fetchLatestVod(); }, Json::array()},
      {"ranking", "/api/rank", [](ApiService& a) { return a.fetchRanking("day", 2); },
       Json::array()},
      {"schedule", "/api/schedule", [](ApiService& a) { return asJson(a.fetchSchedule()); },
       nullptr},
      {"recommendations", "/api/recommend/for-you",
       [](ApiService& a) { return asJson(a.fetchRecommendForYou(10)); }, nullptr},
      {"home", "/api/renren/homepage",
       [](ApiService& a) { return asJson(a.fetchRenrenHomepage()); }, nullptr},
  };
  const Json listData = {{"list", {{{"id", 1}}}}, {"suggestions", {{{"id", 1}}}}};
  const struct {
    const char* name;
    FakeReply reply;
  } rows[] = {
      {"another code", FakeReply::json({{"code", 1}, {"msg", "no"}, {"data", listData}})},
      {"code 0 with status 201", FakeReply::json(testing::ok(listData), 201)},
      {"code 0 as text", FakeReply::json({{"code", "0"}, {"data", listData}})},
      {"not JSON (outside the envelope)", plainText("oops")},
      {"text of a JSON reply", FakeReply::json(Json(testing::ok(listData).dump()))},
      {"data of another kind", FakeReply::json(testing::ok("list"))},
      {"404", FakeReply::json({{"code", 404}}, 404)},
      {"500", FakeReply::json(testing::ok(listData), 500)},
      {"connection closed", FakeReply::dropped()},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    for (const auto& call : calls) {
      SCOPED_TRACE(call.name);
      serve("GET", call.path, row.reply);
      EXPECT_EQ(testing::expectValue(call.run(api())), call.empty);
    }
  }
}

// ---- danmaku ----

TEST_F(ApiContentCallsTest, DanmakuTravelsPlainAndComesBackAsBytes) {
  const QByteArray gzipped("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03\xff\x00", 12);
  service.setHandler("GET", "/api/danmaku", [&](const RecordedRequest& request) {
    if (request.queryValue("videoUrl") == "https://v.example/ep 1.m3u8?a=1&b=2") {
      return FakeReply::text(gzipped, 200, "application/gzip");
    }
    return FakeReply::json({{"code", 400}}, 400);
  });
  const qsizetype pushes = service.requestsTo(testing::SealedTransportPeer::sealedPath()).size();
  const platform::HttpResponse reply =
      testing::expectValue(api().fetchDanmaku("https://v.example/ep 1.m3u8?a=1&b=2"));
  EXPECT_EQ(reply.statusCode, 200);
  EXPECT_EQ(reply.body, gzipped);
  EXPECT_EQ(reply.headers.value("Content-Type").value_or(QString()),
            QStringLiteral("application/gzip"));
  EXPECT_EQ(service.requestsTo(testing::SealedTransportPeer::sealedPath()).size(), pushes);

  const platform::HttpResponse refused = testing::expectValue(api().fetchDanmaku("other"));
  EXPECT_EQ(refused.statusCode, 400);

  service.setReply("GET", "/api/danmaku", FakeReply::text("down", 502));
  const auto failed = testing::waitForOutcome(api().fetchDanmaku("x"));
  ASSERT_TRUE(failed.error);
  EXPECT_THROW(std::rethrow_exception(failed.error), HttpError);
}

// ---- the window closes while a call waits ----

TEST_F(ApiContentCallsTest, CallsEndQuietlyWhenTheServiceGoesAwayMeanwhile) {
  serve("GET", "/api/categories", FakeReply::json(testing::ok({1})).withDelay(150ms));
  serve("GET", "/api/search/actors", FakeReply::json({{"code", 404}}).withDelay(150ms));
  serve("GET", "/api/search", FakeReply::json(testing::ok()));
  QCoro::Task<Json> categories = api().fetchCategories();
  QCoro::Task<Json> actors = api().searchActors("a", 1, std::nullopt);
  QTest::qWait(50);
  main->api.reset();

  EXPECT_EQ(testing::expectValue(std::move(categories)), Json::array());
  const auto actorOutcome = testing::waitForOutcome(std::move(actors));
  EXPECT_TRUE(actorOutcome.error);
  EXPECT_TRUE(sealed.innerRequestsTo("/api/search").isEmpty());
}

}  // namespace
}  // namespace vorn
