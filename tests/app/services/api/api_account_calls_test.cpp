// The account, synchronisation and service calls of the API client against
// the fake service through the sealed transport: how each reads the reply
// shape, what it sends, the owner of synchronisation requests, the console
// lines of the watch-history calls and a round trip through the demo
// catalogue.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/console_capture.h"
#include "app/models/rotate_captcha_model.h"
#include "app/services/api/api_service.h"
#include "app/services/api/api_test_support.h"
#include "support/catalogue/account_store.h"
#include "support/catalogue/catalogue_router.h"
#include "support/catalogue/service_catalogue.h"

namespace vorn {
namespace {

using Json = vorn::Json;
using platform::HttpError;
using testing::FakeReply;
using testing::RecordedRequest;

// What a call gave: its value as JSON text, or its failure.
struct CallResult {
  std::string value;  // empty on failure
  std::string error;  // the failure's text
  bool httpError = false;
  bool formatError = false;
};

template <class T>
CallResult resultOf(QCoro::Task<T> task, std::function<std::string(const T&)> show) {
  auto outcome = testing::waitForOutcome(std::move(task));
  CallResult result;
  if (outcome.value) {
    result.value = show(*outcome.value);
    return result;
  }
  result.error = platform::errorText(outcome.error).toStdString();
  try {
    std::rethrow_exception(outcome.error);
  } catch (const HttpError&) {
    result.httpError = true;
  } catch (const platform::FormatError&) {
    result.formatError = true;
  } catch (...) {
  }
  return result;
}

CallResult jsonResult(QCoro::Task<Json> task) {
  return resultOf<Json>(std::move(task), [](const Json& value) { return value.dump(); });
}

std::string boolText(const bool& value) { return value ? "true" : "false"; }

// A sealed route of the service, by method and path.
struct Route {
  QByteArray method;
  QString path;
};

class ApiAccountCallsTest : public testing::ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    setRequestSettings(0, 1);
    init(*main);
    signIn();
  }

  ApiService& api() { return *main->api; }

  void answer(const Route& route, const FakeReply& reply) {
    sealed.setReply(route.method, route.path, reply);
  }

  QList<RecordedRequest> requestsTo(const Route& route) {
    QList<RecordedRequest> matching;
    for (const RecordedRequest& request : sealed.innerRequestsTo(route.path)) {
      if (request.method == route.method) matching.append(request);
    }
    return matching;
  }

  qsizetype sealedPushes() const {
    return service.requestsTo(testing::SealedTransportPeer::sealedPath()).size();
  }
};

// Replies for the tables: the sealed handler's reply for one scenario.
struct ReplyCase {
  const char* name;
  FakeReply reply;
};

FakeReply jsonText(const QByteArray& text, int status = 200) {
  return FakeReply::text(text, status);
}

// ---- Writes -------------------------------------------------------------

struct WriteCall {
  const char* name;
  Route route;
  std::function<QCoro::Task<bool>(ApiService&)> call;
};

std::vector<WriteCall> writeCalls() {
  const Json entry = {{"vodId", "11"}, {"title", "t"}};
  const Json favorite = {{"id", "11"}, {"favoriteOpAt", "2024-01-01T00:00:00Z"}};
  return {
      {"addWatchHistory",
       {"POST", "/api/sync/watch_history/item"},
       [entry](ApiService& api) { return api.addWatchHistory(entry); }},
      {"deleteWatchHistoryItem",
       {"DELETE", "/api/sync/watch_history/item"},
       [](ApiService& api) { return api.deleteWatchHistoryItem(QStringLiteral("11")); }},
      {"clearWatchHistory",
       {"DELETE", "/api/sync/watch_history/clear"},
       [](ApiService& api) { return api.clearWatchHistory(); }},
      {"uploadFavorites",
       {"POST", "/api/sync/favorites"},
       [favorite](ApiService& api) { return api.uploadFavorites(Json::array({favorite})); }},
      {"addFavorite",
       {"POST", "/api/sync/favorites/item"},
       [favorite](ApiService& api) { return api.addFavorite(favorite); }},
      {"removeFavorite",
       {"DELETE", "/api/sync/favorites/item"},
       [](ApiService& api) {
         return api.removeFavorite(QStringLiteral("11"), QStringLiteral("pc_1"),
                                   QStringLiteral("2024-01-01T00:00:00Z"));
       }},
      {"syncWatchStatistics",
       {"POST", "/api/sync/watch_statistics"},
       [](ApiService& api) {
         return api.syncWatchStatistics(60, {QStringLiteral("11"), QStringLiteral("12")});
       }},
  };
}

TEST_F(ApiAccountCallsTest, WritesAreTrueExactlyWhenTheCodeIsZero) {
  const struct {
    ReplyCase reply;
    bool accepted;
  } cases[] = {
      {{"200 and code 0", FakeReply::json(testing::ok())}, true},
      {{"code 0 without data", FakeReply::json({{"code", 0}})}, true},
      {{"another status with code 0", FakeReply::json({{"code", 0}}, 202)}, true},
      {{"code 1 with msg", FakeReply::json({{"code", 1}, {"msg", "拒绝"}})}, false},
      {{"code as text", FakeReply::json({{"code", "0"}})}, false},
      {{"message only", FakeReply::json({{"message", "ok"}})}, false},
      {{"not JSON", FakeReply::text("accepted")}, false},
      {{"404", FakeReply::json({{"code", 404}, {"msg", "无"}}, 404)}, false},
      {{"500", FakeReply::json(testing::ok(), 500)}, false},
      {{"connection dropped", FakeReply::dropped()}, false},
  };
  for (const auto& entry : cases) {
    for (const WriteCall& write : writeCalls()) {
      SCOPED_TRACE(std::string(entry.reply.name) + " / " + write.name);
      answer(write.route, entry.reply.reply);
      const qsizetype before = requestsTo(write.route).size();
      const CallResult result = resultOf<bool>(write.call(api()), boolText);
      EXPECT_EQ(result.value, entry.accepted ? "true" : "false") << result.error;
      EXPECT_GT(requestsTo(write.route).size(), before);
    }
  }
}

TEST_F(ApiAccountCallsTest, WritesSendTheirBodies) {
  const struct {
    const char* name;
    Route route;
    std::function<QCoro::Task<bool>(ApiService&)> call;
    std::string body;  // as sent, member order included
  } cases[] = {
      {"history entry as given",
       {"POST", "/api/sync/watch_history/item"},
       [](ApiService& api) {
         return api.addWatchHistory({{"vodId", "7"}, {"positionMs", 1500}, {"durationMs", 1.5}});
       },
       R"({"vodId":"7","positionMs":1500,"durationMs":1.5})"},
      {"history deletion",
       {"DELETE", "/api/sync/watch_history/item"},
       [](ApiService& api) { return api.deleteWatchHistoryItem(QStringLiteral("7")); },
       R"({"vodId":"7"})"},
      {"history clear",
       {"DELETE", "/api/sync/watch_history/clear"},
       [](ApiService& api) { return api.clearWatchHistory(); },
       ""},
      {"favourites upload",
       {"POST", "/api/sync/favorites"},
       [](ApiService& api) {
         return api.uploadFavorites(Json::array({{{"id", "7"}}, {{"id", "8"}}}));
       },
       R"({"items":[{"id":"7"},{"id":"8"}]})"},
      {"one favourite as given",
       {"POST", "/api/sync/favorites/item"},
       [](ApiService& api) {
         return api.addFavorite({{"id", "7"}, {"title", "片"}});
       },
       R"({"id":"7","title":"片"})"},
      {"removal with an operation id",
       {"DELETE", "/api/sync/favorites/item"},
       [](ApiService& api) {
         return api.removeFavorite(QStringLiteral("7"), QStringLiteral("pc_T"),
                                   QStringLiteral("T"));
       },
       R"({"id":"7","deleteOpAt":"T","clientOpId":"pc_T","deviceId":"desktop"})"},
      {"removal without an operation id",
       {"DELETE", "/api/sync/favorites/item"},
       [](ApiService& api) {
         return api.removeFavorite(QStringLiteral("7"), QString(), QStringLiteral("T"));
       },
       R"({"id":"7","deleteOpAt":"T","deviceId":"desktop"})"},
      {"statistics",
       {"POST", "/api/sync/watch_statistics"},
       [](ApiService& api) {
         return api.syncWatchStatistics(9000000000, {QStringLiteral("7"), QStringLiteral("x")});
       },
       R"({"totalWatchSeconds":9000000000,"uniqueVideoIds":["7","x"]})"},
  };
  for (const auto& entry : cases) {
    SCOPED_TRACE(entry.name);
    answer(entry.route, FakeReply::json(testing::ok()));
    EXPECT_TRUE(testing::expectValue(entry.call(api())));
    const QList<RecordedRequest> sent = requestsTo(entry.route);
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_EQ(sent.last().body.toStdString(), entry.body);
  }
}

// ---- Reads that fail with a message -----------------------------------

struct ReadCall {
  const char* name;
  Route route;
  std::function<QCoro::Task<Json>(ApiService&)> call;
};

std::vector<ReadCall> failingReads() {
  return {
      {"fetchWatchHistory",
       {"GET", "/api/sync/watch_history"},
       [](ApiService& api) { return api.fetchWatchHistory(1); }},
      {"fetchFavorites",
       {"GET", "/api/sync/favorites"},
       [](ApiService& api) { return api.fetchFavorites(); }},
      {"fetchVipStatus",
       {"GET", "/api/vip/status"},
       [](ApiService& api) { return api.fetchVipStatus(); }},
      {"getRotateCaptcha",
       {"GET", "/api/captcha/rotate"},
       [](ApiService& api) { return api.getRotateCaptcha(); }},
      {"verifySearchCaptcha",
       {"POST", "/api/captcha/rotate/verify-search"},
       [](ApiService& api) {
         return api.verifySearchCaptcha(90, QStringLiteral("c1"), Json::array());
       }},
  };
}

TEST_F(ApiAccountCallsTest, ReadsGiveTheirDataOrFailWithTheMessage) {
  // One expectation per call of failingReads(), in its order: a value as
  // JSON text, "!" and the failure's text, or "http" for the client's failure.
  const std::string history = "!观看历史获取失败";
  const std::string favorites = "!收藏获取失败";
  const std::string vip = "!VIP状态获取失败";
  const std::string captcha = "!获取验证码失败";
  const std::string verify = "!验证码验证失败";
  const struct {
    ReplyCase reply;
    std::vector<std::string> expected;
  } cases[] = {
      {{"200/0 with items", FakeReply::json(testing::ok({{"items", {{{"a", 1}}}}}))},
       {R"([{"a":1}])", R"([{"a":1}])", R"({"items":[{"a":1}]})", R"({"items":[{"a":1}]})",
        R"({"items":[{"a":1}]})"}},
      {{"200/0 with an empty data", FakeReply::json(testing::ok())},
       {"[]", "[]", "{}", "{}", "{}"}},
      {{"200/0 without data", FakeReply::json({{"code", 0}})},
       {history, favorites, vip, "{}", "{}"}},
      {{"200/0 with null data", FakeReply::json({{"code", 0}, {"data", nullptr}})},
       {history, favorites, vip, "{}", "{}"}},
      {{"200/0 with a list as data", FakeReply::json({{"code", 0}, {"data", {1, 2}}})},
       {history, favorites, vip, captcha, verify}},
      {{"items that are no objects", FakeReply::json(testing::ok({{"items", {1}}}))},
       {history, favorites, R"({"items":[1]})", R"({"items":[1]})", R"({"items":[1]})"}},
      {{"code 1 with msg", FakeReply::json({{"code", 1}, {"msg", "服务繁忙"}})},
       {"!服务繁忙", "!服务繁忙", "!服务繁忙", "!服务繁忙", "!服务繁忙"}},
      {{"code 1 with an empty msg", FakeReply::json({{"code", 1}, {"msg", ""}})},
       {history, favorites, vip, captcha, verify}},
      {{"message only", FakeReply::json({{"code", 1}, {"message", "服务繁忙"}})},
       {history, favorites, vip, captcha, verify}},
      {{"code as text", FakeReply::json({{"code", "0"}, {"data", Json::object()}})},
       {history, favorites, vip, captcha, verify}},
      {{"404 with code 0", FakeReply::json(testing::ok(), 404)}, {"[]", "[]", "{}", "!ok", "!ok"}},
      {{"404 with msg", FakeReply::json({{"code", 404}, {"msg", "不存在"}}, 404)},
       {"!不存在", "!不存在", "!不存在", "!不存在", "!不存在"}},
      {{"a text body holding JSON", jsonText(R"({"code":0,"data":{"items":[]}})")},
       {"[]", "[]", R"({"items":[]})", R"({"items":[]})", R"({"items":[]})"}},
      // The sealed transport cannot open a reply that is not JSON.
      {{"not JSON", FakeReply::text("<html>busy</html>")},
       {"http", "http", "http", "http", "http"}},
      {{"500", FakeReply::json({{"code", 1}, {"msg", "内部错误"}}, 500)},
       {"http", "http", "http", "http", "http"}},
      {{"connection dropped", FakeReply::dropped()}, {"http", "http", "http", "http", "http"}},
  };
  const std::vector<ReadCall> reads = failingReads();
  for (const auto& entry : cases) {
    for (std::size_t i = 0; i < reads.size(); ++i) {
      SCOPED_TRACE(std::string(entry.reply.name) + " / " + reads[i].name);
      answer(reads[i].route, entry.reply.reply);
      const CallResult result = jsonResult(reads[i].call(api()));
      const std::string& expected = entry.expected[i];
      if (expected == "http") {
        EXPECT_TRUE(result.httpError) << result.value << result.error;
      } else if (expected.starts_with("!")) {
        EXPECT_EQ(result.error, expected.substr(1)) << result.value;
        EXPECT_FALSE(result.httpError);
      } else {
        EXPECT_EQ(result.value, expected) << result.error;
      }
    }
  }
}

TEST_F(ApiAccountCallsTest, OptionalReadsGiveNothingOnEveryFailure) {
  const Json feedbackData = {{"items", {{{"id", 1}, {"content", "卡顿"}}, "skipped"}},
                             {"has_more", true}};
  const struct {
    ReplyCase reply;
    std::optional<std::string> statistics;
    bool feedback;
  } cases[] = {
      {{"200/0 with an object", FakeReply::json(testing::ok(feedbackData))},
       feedbackData.dump(),
       true},
      {{"code 0 on another status", FakeReply::json(testing::ok(feedbackData), 404)},
       feedbackData.dump(),
       true},
      {{"code 0 with a list", FakeReply::json({{"code", 0}, {"data", {1}}})}, "{}", false},
      {{"code 0 without data", FakeReply::json({{"code", 0}})}, "{}", false},
      {{"code 1", FakeReply::json({{"code", 1}, {"msg", "x"}, {"data", feedbackData}})},
       std::nullopt,
       false},
      {{"code as text", FakeReply::json({{"code", "0"}, {"data", feedbackData}})},
       std::nullopt,
       false},
      {{"not JSON", FakeReply::text("busy")}, std::nullopt, false},
      {{"500", FakeReply::json(testing::ok(feedbackData), 500)}, std::nullopt, false},
      {{"connection dropped", FakeReply::dropped()}, std::nullopt, false},
  };
  for (const auto& entry : cases) {
    SCOPED_TRACE(entry.reply.name);
    answer({"GET", "/api/sync/watch_statistics"}, entry.reply.reply);
    answer({"GET", "/api/user/feedback/history"}, entry.reply.reply);

    const auto statistics = testing::waitForOutcome(api().fetchWatchStatistics());
    ASSERT_FALSE(statistics.error);
    ASSERT_EQ(statistics.value->has_value(), entry.statistics.has_value());
    if (entry.statistics) {
      EXPECT_EQ((*statistics.value)->dump(), *entry.statistics);
    }

    const auto feedback = testing::waitForOutcome(api().getFeedbackHistory(1));
    ASSERT_FALSE(feedback.error);
    ASSERT_EQ(feedback.value->has_value(), entry.feedback);
    if (entry.feedback) {
      const FeedbackHistoryResponse& page = **feedback.value;
      ASSERT_EQ(page.items.size(), 1u);
      EXPECT_EQ(page.items[0].content, QStringLiteral("卡顿"));
      EXPECT_TRUE(page.hasMore);
    }
  }
}

// ---- What the reads send ----------------------------------------------

TEST_F(ApiAccountCallsTest, ReadsSendTheirQueries) {
  const struct {
    const char* name;
    Route route;
    std::function<QCoro::Task<void>(ApiService&)> call;
    QString query;  // the target's query as sent
  } cases[] = {
      {"watch history page",
       {"GET", "/api/sync/watch_history"},
       [](ApiService& api) -> QCoro::Task<void> { co_await api.fetchWatchHistory(3); },
       "page=3&page_size=100"},
      {"favourites by default",
       {"GET", "/api/sync/favorites"},
       [](ApiService& api) -> QCoro::Task<void> { co_await api.fetchFavorites(); },
       "page=1&page_size=500"},
      {"favourites with the removed ones",
       {"GET", "/api/sync/favorites"},
       [](ApiService& api) -> QCoro::Task<void> { co_await api.fetchFavorites(4, true); },
       "page=4&page_size=500&include_deleted=true"},
      {"feedback history",
       {"GET", "/api/user/feedback/history"},
       [](ApiService& api) -> QCoro::Task<void> { co_await api.getFeedbackHistory(2); },
       "page=2&page_size=50"},
      {"statistics",
       {"GET", "/api/sync/watch_statistics"},
       [](ApiService& api) -> QCoro::Task<void> { co_await api.fetchWatchStatistics(); },
       ""},
  };
  for (const auto& entry : cases) {
    SCOPED_TRACE(entry.name);
    answer(entry.route, FakeReply::json(testing::ok()));
    const qsizetype before = requestsTo(entry.route).size();
    testing::expectValue(entry.call(api()));
    const QList<RecordedRequest> sent = requestsTo(entry.route);
    ASSERT_EQ(sent.size(), before + 1);
    EXPECT_EQ(sent.last().query.toString(QUrl::FullyEncoded), entry.query);
  }
}

TEST_F(ApiAccountCallsTest, CaptchaVerificationSendsItsBodyAsJson) {
  const Route route{"POST", "/api/captcha/rotate/verify-search"};
  answer(route, FakeReply::json(testing::ok({{"search_token", "st.1"}})));
  const Json track = {{{"x", 0}, {"t", 0}}, {{"x", 60.5}, {"t", 120}}};
  const Json data =
      testing::expectValue(api().verifySearchCaptcha(90, QStringLiteral("cap-1"), track));
  EXPECT_EQ(data.value("search_token", ""), "st.1");

  const RecordedRequest sent = requestsTo(route).last();
  EXPECT_EQ(sent.body.toStdString(),
            R"({"captcha_id":"cap-1","angle":90,"track":[{"x":0,"t":0},{"x":60.5,"t":120}]})");
  EXPECT_EQ(sent.header("Content-Type"), "application/json");
  EXPECT_EQ(sent.header("Accept"), "application/json");
}

TEST_F(ApiAccountCallsTest, VipStatusUnauthorizedReplyIsMarkedSuppressedAndFailsWithItsMessage) {
  answer({"GET", "/api/vip/status"}, FakeReply::json({{"code", 4016}, {"msg", "请先登录"}}, 401));
  testing::expectFailure<platform::Error>(api().fetchVipStatus(), "请先登录");
  const QStringList lines = testing::linesWith(windows.logLines(), QStringLiteral("HTTP 401 入口"));
  ASSERT_FALSE(lines.isEmpty());
  EXPECT_TRUE(lines.last().contains(QStringLiteral("\"suppressUnauthorized\":true")))
      << lines.last().toStdString();
}

// ---- The owner of synchronisation requests -----------------------------

TEST_F(ApiAccountCallsTest, SyncCallsOfASessionThatEndedNeverReachTheService) {
  const AuthSession before = windows.main.auth->currentSession();
  ASSERT_TRUE(testing::valueOf(windows.main.auth->clearSessionIfCurrent(before)));
  signIn();  // a new session of its own
  const AuthSession now = windows.main.auth->currentSession();
  ASSERT_NE(before, now);

  const struct {
    const char* name;
    std::optional<AuthSession> owner;
    bool reaches;
  } owners[] = {
      {"the session that ended", before, false},
      {"no owner: the current session", std::nullopt, true},
      {"the current session named", now, true},
  };
  const std::vector<Route> routes = {
      {"POST", "/api/sync/watch_history/item"},
      {"DELETE", "/api/sync/watch_history/item"},
      {"DELETE", "/api/sync/watch_history/clear"},
      {"POST", "/api/sync/favorites"},
      {"POST", "/api/sync/favorites/item"},
      {"DELETE", "/api/sync/favorites/item"},
      {"POST", "/api/sync/watch_statistics"},
      {"GET", "/api/sync/watch_history"},
      {"GET", "/api/sync/favorites"},
      {"GET", "/api/sync/watch_statistics"},
  };
  for (const Route& route : routes) answer(route, FakeReply::json(testing::ok()));

  for (const auto& entry : owners) {
    SCOPED_TRACE(entry.name);
    const std::optional<AuthSession> owner = entry.owner;
    const qsizetype pushesBefore = sealedPushes();
    std::vector<std::pair<const char*, QCoro::Task<bool>>> writes;
    writes.emplace_back("add history", api().addWatchHistory({{"vodId", "1"}}, owner));
    writes.emplace_back("delete history", api().deleteWatchHistoryItem(QStringLiteral("1"), owner));
    writes.emplace_back("clear history", api().clearWatchHistory(owner));
    writes.emplace_back("upload favourites", api().uploadFavorites(Json::array(), owner));
    writes.emplace_back("add favourite", api().addFavorite({{"id", "1"}}, owner));
    writes.emplace_back("remove favourite",
                        api().removeFavorite(QStringLiteral("1"), QStringLiteral("op"),
                                             QStringLiteral("T"), owner));
    writes.emplace_back("statistics", api().syncWatchStatistics(1, {QStringLiteral("1")}, owner));
    for (auto& [name, task] : writes) {
      SCOPED_TRACE(name);
      EXPECT_EQ(testing::expectValue(std::move(task)), entry.reaches);
    }

    const CallResult history = jsonResult(api().fetchWatchHistory(1, owner));
    const CallResult favorites = jsonResult(api().fetchFavorites(1, true, owner));
    const auto statistics = testing::waitForOutcome(api().fetchWatchStatistics(owner));
    ASSERT_FALSE(statistics.error);
    if (entry.reaches) {
      EXPECT_EQ(history.value, "[]") << history.error;
      EXPECT_EQ(favorites.value, "[]") << favorites.error;
      EXPECT_TRUE(statistics.value->has_value());
      EXPECT_EQ(sealedPushes(), pushesBefore + 10);
    } else {
      for (const CallResult& read : {history, favorites}) {
        EXPECT_TRUE(read.httpError);
        EXPECT_EQ(read.error, "Authentication session changed");
      }
      EXPECT_FALSE(statistics.value->has_value());
      EXPECT_EQ(sealedPushes(), pushesBefore);
    }
  }
}

// ---- Console lines -----------------------------------------------------

TEST_F(ApiAccountCallsTest, WatchHistoryCallsReportProgressWithoutTheVideoData) {
  const Route fetchRoute{"GET", "/api/sync/watch_history"};
  const Route addRoute{"POST", "/api/sync/watch_history/item"};
  const Json secretEntry = {{"vodId", "4242"}, {"title", "秘密片名"}, {"positionMs", 31337}};
  const struct {
    const char* name;
    FakeReply reply;
    std::function<void(ApiService&)> call;
    QStringList lines;
  } cases[] = {
      {"fetched",
       FakeReply::json(testing::ok({{"items", {secretEntry, secretEntry}}})),
       [](ApiService& api) { testing::expectValue(api.fetchWatchHistory(2)); },
       {"API: 获取观看历史, page=2, pageSize=100", "API: 获取观看历史响应, HTTP=200, code=0",
        "API: 获取观看历史成功, count=2"}},
      {"fetch refused",
       FakeReply::json({{"code", 3}, {"msg", "秘密片名"}}, 403),
       [](ApiService& api) {
         testing::expectFailure<platform::Error>(api.fetchWatchHistory(1), "秘密片名");
       },
       {"API: 获取观看历史, page=1, pageSize=100", "API: 获取观看历史响应, HTTP=403, code=3",
        "API: 获取观看历史异常, error=Error"}},
      {"fetch failed in the client",
       FakeReply::json(testing::ok(), 502),
       [](ApiService& api) { EXPECT_TRUE(jsonResult(api.fetchWatchHistory(1)).httpError); },
       {"API: 获取观看历史, page=1, pageSize=100", "API: 获取观看历史异常, error=HttpError"}},
      {"added",
       FakeReply::json(testing::ok()),
       [secretEntry](ApiService& api) {
         EXPECT_TRUE(testing::expectValue(api.addWatchHistory(secretEntry)));
       },
       {"API: 添加观看历史, fieldCount=3",
        "API: 添加观看历史响应, HTTP=200, code=0, dataType=object", "API: 添加观看历史成功"}},
      {"add refused",
       FakeReply::json({{"code", 5}, {"msg", "秘密片名"}}, 409),
       [secretEntry](ApiService& api) {
         EXPECT_FALSE(testing::expectValue(api.addWatchHistory(secretEntry)));
       },
       {"API: 添加观看历史, fieldCount=3",
        "API: 添加观看历史响应, HTTP=409, code=5, dataType=object",
        "API: 添加观看历史失败, code=5"}},
      {"add answered without a code",
       FakeReply::json(Json::array({"秘密片名"})),
       [secretEntry](ApiService& api) {
         EXPECT_FALSE(testing::expectValue(api.addWatchHistory(secretEntry)));
       },
       {"API: 添加观看历史, fieldCount=3",
        "API: 添加观看历史响应, HTTP=200, code=null, dataType=array",
        "API: 添加观看历史失败, code=null"}},
      {"add failed in the client",
       FakeReply::json(testing::ok(), 500),
       [secretEntry](ApiService& api) {
         EXPECT_FALSE(testing::expectValue(api.addWatchHistory(secretEntry)));
       },
       {"API: 添加观看历史, fieldCount=3", "API: 添加观看历史异常, error=HttpError"}},
  };
  for (const auto& entry : cases) {
    SCOPED_TRACE(entry.name);
    answer(fetchRoute, entry.reply);
    answer(addRoute, entry.reply);
    const testing::ConsoleCapture console;
    entry.call(api());
    EXPECT_EQ(console.linesStartingWith(QStringLiteral("API: ")), entry.lines);
    EXPECT_FALSE(console.anyLineContains(QStringLiteral("4242")));
    EXPECT_FALSE(console.anyLineContains(QStringLiteral("31337")));
  }
}

// ---- The demo catalogue ------------------------------------------------

TEST_F(ApiAccountCallsTest, DemoCatalogueAnswersEveryCall) {
  const auto catalogue = testing::ServiceCatalogue::demo(service.baseUrl());
  testing::CatalogueRouter router(*catalogue);
  sealed.setRouter([&router](const RecordedRequest& request) { return router.handle(request); });
  testing::Account& account =
      catalogue->accounts().addAccount(QStringLiteral("sync-user"), QStringLiteral("secret-pw"));
  const testing::TokenPair issued = catalogue->accounts().issueTokens(account.id);
  testing::expectValue(windows.main.auth->saveTokens(issued.accessToken, issued.refreshToken));

  const Json entry = {{"vodId", "1001"},
                      {"title", "t"},
                      {"positionMs", 5000},
                      {"lastWatchTime", "2024-05-01T10:00:00Z"}};
  EXPECT_TRUE(testing::expectValue(api().addWatchHistory(entry)));
  const Json history = testing::expectValue(api().fetchWatchHistory(1));
  ASSERT_EQ(history.size(), 1u);
  EXPECT_EQ(history[0].value("vodId", ""), "1001");
  EXPECT_TRUE(testing::expectValue(api().deleteWatchHistoryItem(QStringLiteral("1001"))));
  EXPECT_TRUE(testing::expectValue(api().fetchWatchHistory(1)).empty());
  EXPECT_TRUE(testing::expectValue(api().clearWatchHistory()));

  const Json favorite = {{"id", "1001"}, {"favoriteOpAt", "2024-05-01T10:00:00Z"}};
  EXPECT_TRUE(testing::expectValue(api().uploadFavorites(Json::array({favorite}))));
  EXPECT_TRUE(testing::expectValue(
      api().addFavorite({{"id", "1002"}, {"favoriteOpAt", "2024-05-01T10:00:00Z"}})));
  EXPECT_EQ(testing::expectValue(api().fetchFavorites()).size(), 2u);
  EXPECT_TRUE(testing::expectValue(api().removeFavorite(
      QStringLiteral("1001"), QStringLiteral("pc_x"), QStringLiteral("2024-05-02T10:00:00Z"))));
  EXPECT_EQ(testing::expectValue(api().fetchFavorites()).size(), 1u);
  EXPECT_EQ(testing::expectValue(api().fetchFavorites(1, true)).size(), 2u);

  EXPECT_TRUE(testing::expectValue(api().syncWatchStatistics(120, {QStringLiteral("1001")})));
  const std::optional<Json> statistics = testing::expectValue(api().fetchWatchStatistics());
  ASSERT_TRUE(statistics);
  EXPECT_EQ(statistics->value("totalWatchSeconds", 0), 120);

  const Json captcha = testing::expectValue(api().getRotateCaptcha());
  const RotateCaptchaModel model = RotateCaptchaModel::fromJson(captcha);
  ASSERT_FALSE(model.id.isEmpty());
  const std::optional<int> angle = catalogue->captchas().answer(model.id);
  ASSERT_TRUE(angle);
  const double knob = *angle / 360.0 * testing::RotateCaptchaStore::kTrackLength;
  const Json track = {{{"x", 0}, {"t", 0}}, {{"x", knob}, {"t", 300}}};
  const Json verified = testing::expectValue(api().verifySearchCaptcha(*angle, model.id, track));
  EXPECT_TRUE(catalogue->captchas().searchTokenValid(
      QString::fromStdString(verified.value("search_token", ""))));
  // The captcha is used up: a second answer is refused with the service's text.
  testing::expectFailure<platform::Error>(api().verifySearchCaptcha(*angle, model.id, track),
                                          "验证失败，请重试");

  EXPECT_TRUE(testing::expectValue(api().fetchVipStatus()).is_object());
  const auto feedback = testing::expectValue(api().getFeedbackHistory(1));
  ASSERT_TRUE(feedback);
  EXPECT_TRUE(feedback->items.empty());
}

}  // namespace
}  // namespace vorn
