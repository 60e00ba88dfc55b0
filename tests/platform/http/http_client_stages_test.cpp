// The stages of HttpClient: order, pass on / resolve / reject, re-sending through every stage,
// and cancellation while stages work.
#include <gtest/gtest.h>

#include <QCoro/QCoroTimer>
#include <QTimer>
#include <memory>

#include "platform/http/http_client.h"
#include "platform/http/http_test_support.h"
#include "platform/http/scripted_http_server.h"

namespace vorn::platform {
namespace {

using testing::errorOf;
using testing::finish;
using testing::responseOf;
using testing::ScriptedHttpServer;
using testing::ScriptedReply;
using namespace std::chrono_literals;

// A stage that logs "<name>.<phase>" (plus the extra "trace" it sees) and acts as scripted.
class ScriptedStage : public Interceptor {
 public:
  ScriptedStage(QString name, std::shared_ptr<QStringList> log)
      : name_(std::move(name)), log_(std::move(log)) {}

  std::function<RequestOutcome(RequestOptions)> request;
  std::function<ResponseOutcome(HttpResponse)> response;
  std::function<ErrorOutcome(HttpError)> error;
  std::function<QCoro::Task<ErrorOutcome>(HttpError)> asyncError;
  // Time onRequest takes before it acts.
  std::chrono::milliseconds requestDelay{0};

  QCoro::Task<RequestOutcome> onRequest(RequestOptions options) override {
    note("request", options.extra);
    if (requestDelay.count() > 0) {
      QTimer timer;
      timer.setSingleShot(true);
      timer.start(requestDelay);
      co_await timer;
    }
    co_return request ? request(std::move(options)) : RequestOutcome::next(std::move(options));
  }
  QCoro::Task<ResponseOutcome> onResponse(HttpResponse reply) override {
    note("response", reply.requestOptions.extra);
    co_return response ? response(std::move(reply)) : ResponseOutcome::next(std::move(reply));
  }
  QCoro::Task<ErrorOutcome> onError(HttpError failure) override {
    note("error:" + HttpError::kindName(failure.kind()), failure.requestOptions().extra);
    if (asyncError) co_return co_await asyncError(std::move(failure));
    co_return error ? error(std::move(failure)) : ErrorOutcome::next(std::move(failure));
  }

 private:
  void note(const QString& phase, const vorn::Json& extra) {
    QString entry = name_ + "." + phase;
    if (extra.contains("trace")) entry += "@" + QString::fromStdString(extra["trace"].dump());
    log_->append(entry);
  }

  QString name_;
  std::shared_ptr<QStringList> log_;
};

class HttpClientStagesTest : public ::testing::Test {
 protected:
  HttpClientStagesTest() {
    client_.options().baseUrl = server_.baseUrl();
    server_.on("/ok", ScriptedReply::json(R"({"code":0})"));
    server_.on("/broken", ScriptedReply::json(R"({"code":1})", 503));
  }

  std::shared_ptr<ScriptedStage> addStage(const QString& name) {
    auto stage = std::make_shared<ScriptedStage>(name, log_);
    client_.interceptors().push_back(stage);
    return stage;
  }

  static HttpResponse cannedResponse(const RequestOptions& options, int status) {
    HttpResponse response;
    response.statusCode = status;
    response.data = {{"canned", true}};
    response.requestOptions = options;
    return response;
  }

  ScriptedHttpServer server_;
  HttpClient client_;
  std::shared_ptr<QStringList> log_ = std::make_shared<QStringList>();
};

TEST_F(HttpClientStagesTest, StagesRunInOrderAndCarryExtrasThroughEveryPhase) {
  struct Case {
    const char* path;
    QStringList expectedLog;
  };
  const Case cases[] = {
      {"/ok",
       {"A.request", "B.request@\"A\"", "C.request@\"A\"", "A.response@\"A\"", "B.response@\"A\"",
        "C.response@\"A\""}},
      {"/broken",
       {"A.request", "B.request@\"A\"", "C.request@\"A\"", "A.error:badResponse@\"A\"",
        "B.error:badResponse@\"A\"", "C.error:badResponse@\"A\""}},
  };
  auto a = addStage("A");
  addStage("B");
  addStage("C");
  a->request = [](RequestOptions options) {
    options.extra["trace"] = "A";
    options.headers.set("X-Stage", "A");
    return RequestOutcome::next(std::move(options));
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    log_->clear();
    finish(client_.get(c.path));
    EXPECT_EQ(*log_, c.expectedLog);
    EXPECT_EQ(server_.requests().back().header("X-Stage"), "A");
  }
}

TEST_F(HttpClientStagesTest, EachStageCanPassOnResolveOrReject) {
  // Stage A acts; stage B only logs. "status" is the reply the caller receives, else the error.
  struct Case {
    const char* name;
    const char* path;
    std::function<void(ScriptedStage&)> script;
    QStringList expectedLog;
    int expectedStatus;  // 0: the caller receives an error
    QString expectedError;
    std::size_t serverRequests;
  };
  const auto reject = [](const RequestOptions& options) {
    return HttpError(HttpError::Kind::unknown, options, "rejected by A");
  };
  const Case cases[] = {
      {"request passes on a change",
       "/broken",
       [](ScriptedStage& s) {
         s.request = [](RequestOptions o) {
           o.path = "/ok";
           return RequestOutcome::next(std::move(o));
         };
       },
       {"A.request", "B.request", "A.response", "B.response"},
       200,
       {},
       1},
      {"request resolves",
       "/ok",
       [](ScriptedStage& s) {
         s.request = [](RequestOptions o) {
           return RequestOutcome::resolve(cannedResponse(o, 299));
         };
       },
       {"A.request"},
       299,
       {},
       0},
      {"request rejects",
       "/ok",
       [&](ScriptedStage& s) {
         s.request = [&](RequestOptions o) { return RequestOutcome::reject(reject(o)); };
       },
       {"A.request"},
       0,
       "rejected by A",
       0},
      {"response passes on a change",
       "/ok",
       [](ScriptedStage& s) {
         s.response = [](HttpResponse r) {
           r.statusCode = 201;
           return ResponseOutcome::next(std::move(r));
         };
       },
       {"A.request", "B.request", "A.response", "B.response"},
       201,
       {},
       1},
      {"response resolves",
       "/ok",
       [](ScriptedStage& s) {
         s.response = [](HttpResponse r) {
           return ResponseOutcome::resolve(cannedResponse(r.requestOptions, 298));
         };
       },
       {"A.request", "B.request", "A.response"},
       298,
       {},
       1},
      {"response rejects",
       "/ok",
       [&](ScriptedStage& s) {
         s.response = [&](HttpResponse r) {
           return ResponseOutcome::reject(reject(r.requestOptions));
         };
       },
       {"A.request", "B.request", "A.response"},
       0,
       "rejected by A",
       1},
      {"error passes on a change",
       "/broken",
       [](ScriptedStage& s) {
         s.error = [](HttpError e) {
           return ErrorOutcome::next(HttpError(e.kind(), e.requestOptions(), "changed by A"));
         };
       },
       {"A.request", "B.request", "A.error:badResponse", "B.error:badResponse"},
       0,
       "changed by A",
       1},
      {"error resolves",
       "/broken",
       [](ScriptedStage& s) {
         s.error = [](HttpError e) {
           return ErrorOutcome::resolve(cannedResponse(e.requestOptions(), 297));
         };
       },
       {"A.request", "B.request", "A.error:badResponse"},
       297,
       {},
       1},
      {"error rejects",
       "/broken",
       [&](ScriptedStage& s) {
         s.error = [&](HttpError e) { return ErrorOutcome::reject(reject(e.requestOptions())); };
       },
       {"A.request", "B.request", "A.error:badResponse"},
       0,
       "rejected by A",
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    client_.interceptors().clear();
    log_->clear();
    ScriptedHttpServer server;
    server.on("/ok", ScriptedReply::json(R"({"code":0})"));
    server.on("/broken", ScriptedReply::json(R"({"code":1})", 503));
    client_.options().baseUrl = server.baseUrl();
    c.script(*addStage("A"));
    addStage("B");

    const auto result = finish(client_.get(c.path));

    EXPECT_EQ(*log_, c.expectedLog);
    EXPECT_EQ(server.requests().size(), c.serverRequests);
    if (c.expectedStatus != 0) {
      ASSERT_NE(responseOf(result), nullptr) << errorOf(result)->what();
      EXPECT_EQ(responseOf(result)->statusCode, c.expectedStatus);
    } else {
      ASSERT_NE(errorOf(result), nullptr);
      EXPECT_EQ(errorOf(result)->message(), c.expectedError);
    }
  }
}

TEST_F(HttpClientStagesTest, StageThatThrowsEndsTheRequestWithItsExceptionAndNoErrorStage) {
  auto a = addStage("A");
  addStage("B");
  a->request = [](RequestOptions) -> RequestOutcome { throw std::logic_error("stage broke"); };
  EXPECT_THROW(
      {
        try {
          testing::runTask(client_.get("/ok"));
        } catch (const std::logic_error& error) {
          EXPECT_STREQ(error.what(), "stage broke");
          throw;
        }
      },
      std::logic_error);
  EXPECT_EQ(*log_, QStringList{"A.request"});
  EXPECT_TRUE(server_.requests().empty());
}

TEST_F(HttpClientStagesTest, FetchSendsARequestAgainThroughEveryStage) {
  int calls = 0;
  server_.on("/flaky", [&](const testing::ReceivedRequest&) {
    return ++calls == 1 ? ScriptedReply::json(R"({"try":1})", 503)
                        : ScriptedReply::json(R"({"try":2})");
  });
  auto a = addStage("A");
  auto retry = addStage("R");
  a->request = [](RequestOptions options) {
    options.headers.set("X-Seen-By-A", "yes");
    return RequestOutcome::next(std::move(options));
  };
  // The retry stage re-sends once; a re-send only reaches here again if it fails too.
  retry->asyncError = [this](HttpError error) -> QCoro::Task<ErrorOutcome> {
    if (error.requestOptions().extra.contains("trace")) co_return ErrorOutcome::next(error);
    RequestOptions again = error.requestOptions();
    again.extra["trace"] = "resent";
    again.headers.remove("X-Seen-By-A");
    co_return ErrorOutcome::resolve(co_await client_.fetch(again));
  };

  const auto result = finish(client_.get("/flaky"));

  ASSERT_NE(responseOf(result), nullptr);
  EXPECT_EQ(responseOf(result)->data, vorn::Json({{"try", 2}}));
  EXPECT_EQ(responseOf(result)->requestOptions.extra["trace"], "resent");
  EXPECT_EQ(*log_,
            (QStringList{"A.request", "R.request", "A.error:badResponse", "R.error:badResponse",
                         "A.request@\"resent\"", "R.request@\"resent\"", "A.response@\"resent\"",
                         "R.response@\"resent\""}));
  ASSERT_EQ(server_.requests().size(), 2u);
  EXPECT_EQ(server_.requests()[1].header("X-Seen-By-A"), "yes");
}

TEST_F(HttpClientStagesTest, CancellingEndsTheRequestInAnyStageOrInFlight) {
  struct Case {
    const char* name;
    std::function<void(ScriptedStage&)> script;
    // Negative: cancelled before the request starts; zero: once the server has the request.
    std::chrono::milliseconds cancelAfter;
    QStringList expectedLog;
    std::size_t serverRequests;
  };
  const Case cases[] = {
      {"before the request starts", [](ScriptedStage&) {}, -1ms, {"A.error:cancel"}, 0},
      {"while a request stage works",
       [](ScriptedStage& s) { s.requestDelay = 2s; },
       50ms,
       {"A.request", "A.error:cancel"},
       0},
      {"in flight", [](ScriptedStage&) {}, 0ms, {"A.request", "A.error:cancel"}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    client_.interceptors().clear();
    log_->clear();
    CancelToken token;
    ScriptedHttpServer server;
    server.on("/slow", [&](const testing::ReceivedRequest&) {
      if (c.cancelAfter == 0ms) token.cancel("user left");
      ScriptedReply slow = ScriptedReply::json("{}");
      slow.headDelay = 3s;
      return slow;
    });
    c.script(*addStage("A"));

    RequestOptions options;
    options.baseUrl = server.baseUrl();
    options.cancelToken = token;
    if (c.cancelAfter < 0ms) {
      token.cancel("user left");
    } else if (c.cancelAfter > 0ms) {
      QTimer::singleShot(c.cancelAfter, [token] { token.cancel("user left"); });
    }
    QElapsedTimer timer;
    timer.start();

    const auto result = finish(client_.get("/slow", options));

    ASSERT_NE(errorOf(result), nullptr);
    EXPECT_EQ(errorOf(result)->kind(), HttpError::Kind::cancel);
    EXPECT_EQ(errorOf(result)->message(), "user left");
    EXPECT_LT(testing::elapsedSince(timer), 1500ms);
    EXPECT_EQ(*log_, c.expectedLog);
    EXPECT_EQ(server.requests().size(), c.serverRequests);
  }
}

}  // namespace
}  // namespace vorn::platform
