// The window's API client core against the fake service: configuration of the
// shared client, the request stage, the 401 handling with the token refresh
// across two windows, the unauthorised action and the retry stage.
#include "app/services/api/api_service.h"

#include <gtest/gtest.h>

#include <QTest>

#include "app/services/api/api_core_interceptor.h"
#include "app/services/api/api_request_values.h"
#include "app/services/api/api_test_support.h"
#include "app/services/api/encryption_interceptor.h"
#include "app/services/api/retry_interceptor.h"
#include "app/utils/token_fingerprint.h"
#include "platform/async/completion.h"
#include "support/catalogue/account_store.h"
#include "support/catalogue/catalogue_router.h"
#include "support/catalogue/service_catalogue.h"

namespace vorn {
namespace {

using namespace std::chrono_literals;
using Json = vorn::Json;
using platform::HttpError;
using platform::RequestOptions;
using testing::FakeReply;
using testing::RecordedRequest;
using testing::ServiceTokens;

const QString kProfile = QStringLiteral("/api/user/profile");

RequestOptions get(const QString& path) {
  RequestOptions options;
  options.path = path;
  return options;
}

class ApiServiceTest : public testing::ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    setRequestSettings(0, 100);
    init(*main);
    main->api->onUnauthorized().set([this] {
      ++unauthorizedRuns;
      return platform::delay(1ms);
    });
  }

  testing::Outcome send(RequestOptions options, testing::ApiTestWindow* window = nullptr) {
    return testing::outcomeOf((window ? window : main.get())->client.request(std::move(options)));
  }

  QStringList lines(const QString& message) {
    return testing::linesWith(windows.logLines(), message);
  }

  int unauthorizedRuns = 0;
};

TEST_F(ApiServiceTest, InitConfiguresTheSharedClientOnceAndResetStopsRequests) {
  platform::HttpClient& client = main->api->httpClient();
  EXPECT_EQ(&client, &main->client);
  EXPECT_EQ(client.options().baseUrl, service.baseUrl());
  EXPECT_EQ(client.options().connectTimeout, 5000ms);
  EXPECT_EQ(client.options().sendTimeout, 5000ms);
  EXPECT_EQ(client.options().receiveTimeout, 5000ms);
  EXPECT_EQ(client.options().headers.value(QStringLiteral("User-Agent")),
            QStringLiteral("Mozilla/5.0 (Windows NT 10.0; Win64; x64) Vorn-Desktop/0.0.8"));
  for (const int status : {200, 204, 401, 404, 499, 4005}) {
    EXPECT_TRUE(client.options().validateStatus(status)) << status;
  }
  for (const int status : {0, 500, 503, 599, 4004}) {
    EXPECT_FALSE(client.options().validateStatus(status)) << status;
  }

  const auto stagesInOrder = [&client] {
    const auto& stages = client.interceptors();
    return stages.size() == 3 && dynamic_cast<ApiCoreInterceptor*>(stages[0].get()) &&
           dynamic_cast<EncryptionInterceptor*>(stages[1].get()) &&
           dynamic_cast<RetryInterceptor*>(stages[2].get());
  };
  EXPECT_TRUE(stagesInOrder());
  testing::expectValue(main->api->init());  // initialised: nothing changes
  EXPECT_TRUE(stagesInOrder());

  main->api->reset();
  EXPECT_FALSE(main->api->isInitialized());
  const qsizetype requestsBefore = service.requests().size();
  const testing::Outcome refused = send(get(QStringLiteral("/api/health")));
  EXPECT_EQ(refused.errorText(), "网络服务尚未初始化");
  EXPECT_EQ(service.requests().size(), requestsBefore);

  setRequestSettings(4, 250);
  init(*main);
  EXPECT_TRUE(stagesInOrder());
  const auto* retry = dynamic_cast<RetryInterceptor*>(client.interceptors()[2].get());
  EXPECT_EQ(retry->maxRetries(), 4);
  EXPECT_EQ(retry->delayBefore(0), 250ms);
  EXPECT_EQ(retry->delayBefore(3), 1000ms);
  EXPECT_EQ(send(get(QStringLiteral("/api/health"))).status(), 200);
}

TEST_F(ApiServiceTest, RequestStageSetsTheCommonHeaders) {
  const ServiceTokens::Pair pair = signIn();
  ASSERT_EQ(send(get(QStringLiteral("/api/health"))).status(), 200);
  const RecordedRequest request = service.requestsTo(QStringLiteral("/api/health")).last();
  EXPECT_EQ(request.header("X-Device-Id"),
            testing::valueOf(windows.main.auth->getDeviceId()).toUtf8());
  EXPECT_TRUE(request.header("X-Device-Id").startsWith("pc_"));
  EXPECT_EQ(request.header("Authorization"), "Bearer " + pair.accessToken.toUtf8());
  EXPECT_EQ(request.header("X-App-Package"), "com.kelvarix.desktop");
  EXPECT_EQ(request.header("X-App-Signature"), settings->appSignature().toUtf8());
  EXPECT_EQ(request.header("X-App-Version-Code"), "8");
  EXPECT_EQ(request.header("X-App-Version-Name"), "0.0.8");
  EXPECT_TRUE(request.header("User-Agent").startsWith("Mozilla/5.0"));
}

TEST_F(ApiServiceTest, RequestOfAnOwnerThatIsNoLongerCurrentIsCancelledUnsent) {
  serveProfile();
  const struct {
    const char* name;
    bool signedIn;
    bool signOutBeforeSending;
    std::string error;
  } cases[] = {
      {"current owner", true, false, ""},
      {"owner signed out since", true, true, "Authentication session changed"},
      {"guest owner: no token", false, false, "Authentication session changed"},
  };
  for (const auto& entry : cases) {
    SCOPED_TRACE(entry.name);
    if (entry.signedIn) signIn();
    const AuthSession owner = windows.main.auth->currentSession();
    if (entry.signOutBeforeSending) {
      ASSERT_TRUE(testing::valueOf(windows.main.auth->clearSessionIfCurrent(owner)));
    }
    const qsizetype pushesBefore = service.requestsTo(QStringLiteral("/api/sync/push")).size();
    RequestOptions options = get(kProfile);
    request_values::setOwner(options, owner);
    const testing::Outcome outcome = send(options);
    if (entry.error.empty()) {
      EXPECT_EQ(outcome.status(), 200) << outcome.errorText();
      continue;
    }
    ASSERT_TRUE(outcome.httpError);
    EXPECT_EQ(outcome.httpError->kind(), HttpError::Kind::cancel);
    EXPECT_EQ(outcome.errorText(), entry.error);
    EXPECT_EQ(service.requestsTo(QStringLiteral("/api/sync/push")).size(), pushesBefore);
    if (entry.signOutBeforeSending) {
      // The same owner in the player window: its session reloaded from the store.
      RequestOptions fromPlayer = get(kProfile);
      request_values::setOwner(fromPlayer, owner);
      init(*player);
      EXPECT_EQ(send(fromPlayer, player.get()).errorText(), entry.error);
    }
  }
}

TEST_F(ApiServiceTest, UnauthorizedRepliesByCode) {
  constexpr auto json = platform::ResponseType::json;
  constexpr auto text = platform::ResponseType::text;
  constexpr auto bytes = platform::ResponseType::bytes;
  const struct {
    const char* name;
    std::optional<int> code;  // none: a body that is not JSON
    bool sealedTokenError;
    bool strict;  // the caller's own status test refuses 401
    bool cleared;
    int refreshes;
    int expectedStatus;
    platform::ResponseType responseType;  // the caller's
  } cases[] = {
      {"4013 refreshes and sends again", 4013, false, false, false, 1, 200, json},
      {"4013 refused by the caller's status test", 4013, false, true, false, 1, 200, json},
      {"4014 clears", 4014, false, false, true, 0, 401, json},
      {"4014 refused by the caller's status test", 4014, false, true, true, 0, 401, json},
      {"4015 clears", 4015, false, false, true, 0, 401, json},
      {"4019 clears", 4019, false, false, true, 0, 401, json},
      {"4020 clears", 4020, false, false, true, 0, 401, json},
      {"4011 is suppressed", 4011, false, false, false, 0, 401, json},
      {"4012 is suppressed", 4012, false, false, false, 0, 401, json},
      {"another code passes", 4016, false, false, false, 0, 401, json},
      {"not JSON passes", std::nullopt, false, false, false, 0, 401, json},
      {"4013 inside a sealed reply is not seen", 4013, true, false, false, 0, 401, json},
      {"4013 to a text request refreshes", 4013, false, false, false, 1, 200, text},
      {"4013 to a bytes request refused by its status test", 4013, false, true, false, 1, 200,
       bytes},
      {"4014 to a text request clears", 4014, false, false, true, 0, 401, text},
      {"4019 to a bytes request clears", 4019, false, false, true, 0, 401, bytes},
      {"text that is not JSON passes", std::nullopt, false, false, false, 0, 401, text},
  };
  for (const auto& entry : cases) {
    SCOPED_TRACE(entry.name);
    const ServiceTokens::Pair pair = signIn();
    sealed.setTokenErrorsSealed(entry.sealedTokenError);
    if (entry.code == 4013 && !entry.sealedTokenError) {
      sealed.tokens().expireAccessToken(pair.accessToken);
      serveProfile();
    } else {
      const FakeReply reply =
          entry.code ? FakeReply::json({{"code", *entry.code}, {"msg", "refused"}}, 401)
                     : testing::SealedTransportPeer::unsealed(FakeReply::text("denied", 401));
      sealed.setReply("GET", kProfile, reply);
    }
    const int refreshesBefore = sealed.tokens().refreshCount();
    const int unauthorizedBefore = unauthorizedRuns;

    RequestOptions options = get(kProfile);
    options.responseType = entry.responseType;
    if (entry.strict) options.validateStatus = [](int status) { return status != 401; };
    const testing::Outcome outcome = send(options);
    if (entry.strict && entry.expectedStatus == 401) {
      ASSERT_TRUE(outcome.httpError) << "expected the refused status as a failure";
      ASSERT_TRUE(outcome.httpError->response());
      EXPECT_EQ(outcome.httpError->response()->statusCode, 401);
    } else {
      ASSERT_TRUE(outcome.reply) << outcome.errorText();
      EXPECT_EQ(outcome.status(), entry.expectedStatus);
      if (entry.expectedStatus == 401 && entry.code) {
        // Handed over in the caller's response type, unchanged.
        const Json body = Json::parse(outcome.reply->body.toStdString(), nullptr, false);
        EXPECT_EQ(body["code"], *entry.code);
        EXPECT_EQ(outcome.data().is_object(), entry.responseType == json);
      }
    }
    EXPECT_EQ(sealed.tokens().refreshCount() - refreshesBefore, entry.refreshes);
    EXPECT_EQ(unauthorizedRuns - unauthorizedBefore, entry.cleared ? 1 : 0);
    const std::optional<QString> stored = storedAccessToken();
    if (entry.cleared) {
      EXPECT_FALSE(stored);
      EXPECT_FALSE(windows.main.auth->isLoggedIn());
    } else if (entry.refreshes > 0) {
      ASSERT_TRUE(stored);
      EXPECT_NE(*stored, pair.accessToken);
      EXPECT_EQ(sealed.innerRequestsTo(kProfile).last().header("Authorization"),
                "Bearer " + stored->toUtf8());
    } else {
      EXPECT_EQ(stored, pair.accessToken);
    }
  }
  sealed.setTokenErrorsSealed(false);
}

TEST_F(ApiServiceTest, RefreshOutcomes) {
  const struct {
    const char* name;
    std::vector<FakeReply> refreshReplies;  // none: the service's own refresh
    bool alwaysExpired;
    int refreshes;
    bool cleared;
    std::vector<qint64> waits;
  } cases[] = {
      {"a request answered 4013 again after the refresh refreshes no more", {}, true, 1, false, {}},
      {"refresh rejected", {ServiceTokens::tokenError(4014)}, false, 1, true, {}},
      {"refresh rejected with a forced sign-out",
       {ServiceTokens::tokenError(4020)},
       false,
       1,
       true,
       {}},
      {"refresh failing for now",
       {FakeReply::json({{"code", 1}}, 503), FakeReply::json({{"code", 9}}, 200),
        FakeReply::json({{"code", 1}}, 502)},
       false,
       3,
       false,
       {500, 1000}},
  };
  for (const auto& entry : cases) {
    SCOPED_TRACE(entry.name);
    const ServiceTokens::Pair pair = signIn();
    sealed.tokens().expireAccessToken(pair.accessToken);
    for (const FakeReply& reply : entry.refreshReplies) sealed.tokens().queueRefreshReply(reply);
    if (entry.alwaysExpired) {
      sealed.setReply("GET", kProfile, ServiceTokens::tokenError(4013));
    } else {
      serveProfile();
    }
    const int refreshesBefore = sealed.tokens().refreshCount();
    const int unauthorizedBefore = unauthorizedRuns;
    main->waits.clear();

    const testing::Outcome outcome = send(get(kProfile));
    ASSERT_TRUE(outcome.reply) << outcome.errorText();
    EXPECT_EQ(outcome.status(), 401);
    EXPECT_EQ(outcome.data()["code"], 4013);
    EXPECT_EQ(sealed.tokens().refreshCount() - refreshesBefore, entry.refreshes);
    EXPECT_EQ(unauthorizedRuns - unauthorizedBefore, entry.cleared ? 1 : 0);
    EXPECT_EQ(storedAccessToken().has_value(), !entry.cleared);
    EXPECT_EQ(main->waits, entry.waits);
  }
}

TEST_F(ApiServiceTest, SimultaneousExpiriesInOneWindowRefreshOnce) {
  const ServiceTokens::Pair pair = signIn();
  sealed.tokens().expireAccessToken(pair.accessToken);
  sealed.tokens().setRefreshDelay(150ms);
  serveProfile();

  auto first = main->client.request(get(kProfile));
  auto second = main->client.request(get(kProfile));
  auto third = main->client.request(get(kProfile));
  for (auto* task : {&first, &second, &third}) {
    EXPECT_EQ(testing::outcomeOf(std::move(*task)).status(), 200);
  }
  EXPECT_EQ(sealed.tokens().refreshCount(), 1);
  EXPECT_EQ(sealed.innerRequestsTo(kProfile).size(), 6);
  const std::optional<QString> fresh = storedAccessToken();
  ASSERT_TRUE(fresh);

  const QStringList all = windows.logLines();
  EXPECT_EQ(testing::linesWith(all, QStringLiteral("刷新流程开始")).size(), 3);
  const QStringList saved = testing::linesWith(all, QStringLiteral("刷新成功"));
  ASSERT_EQ(saved.size(), 1);
  EXPECT_EQ(testing::fieldsOf(saved.first())["savedAccessFp"],
            tokenFingerprint(*fresh).toStdString());
  for (const QString& line : all) {
    EXPECT_FALSE(line.contains(pair.accessToken) || line.contains(pair.refreshToken) ||
                 line.contains(*fresh))
        << line.toStdString();
  }
}

TEST_F(ApiServiceTest, SimultaneousExpiriesInTwoWindowsRefreshOnce) {
  init(*player);
  const ServiceTokens::Pair pair = signIn();
  sealed.tokens().expireAccessToken(pair.accessToken);
  sealed.tokens().setRefreshDelay(150ms);
  serveProfile();

  auto fromMain = main->client.request(get(kProfile));
  auto fromPlayer = player->client.request(get(kProfile));
  EXPECT_EQ(testing::outcomeOf(std::move(fromMain)).status(), 200);
  EXPECT_EQ(testing::outcomeOf(std::move(fromPlayer)).status(), 200);
  EXPECT_EQ(sealed.tokens().refreshCount(), 1);
  const std::optional<QString> fresh = storedAccessToken();
  ASSERT_TRUE(fresh);
  EXPECT_NE(*fresh, pair.accessToken);
  const auto profiles = sealed.innerRequestsTo(kProfile);
  ASSERT_EQ(profiles.size(), 4);
  EXPECT_EQ(profiles[2].header("Authorization"), "Bearer " + fresh->toUtf8());
  EXPECT_EQ(profiles[3].header("Authorization"), "Bearer " + fresh->toUtf8());
  EXPECT_EQ(unauthorizedRuns, 0);
}

TEST_F(ApiServiceTest, InvalidTokenOfAnOlderSignInClearsNothing) {
  const ServiceTokens::Pair old = signIn();
  sealed.setReply("GET", kProfile, ServiceTokens::tokenError(4014).withDelay(300ms));
  auto pending = main->client.request(get(kProfile));
  // While the reply is on its way, the user signs in again.
  ASSERT_TRUE(QTest::qWaitFor(
      [this] { return !service.requestsTo(QStringLiteral("/api/sync/push")).isEmpty(); }));
  const ServiceTokens::Pair fresh = signIn();
  ASSERT_NE(fresh.accessToken, old.accessToken);

  const testing::Outcome outcome = testing::outcomeOf(std::move(pending));
  EXPECT_EQ(outcome.status(), 401);
  EXPECT_EQ(storedAccessToken(), fresh.accessToken);
  EXPECT_TRUE(windows.main.auth->isLoggedIn());
  EXPECT_EQ(unauthorizedRuns, 0);
  EXPECT_EQ(lines(QStringLiteral("条件清理比对")).size(), 1);
}

TEST(UnauthorizedNotifierTest, RunsOneAtATimeAndDropsCallsMeanwhile) {
  UnauthorizedNotifier notifier;
  platform::Completion<void> dialogClosed;
  int runs = 0;
  const quint64 handle = notifier.set([&]() -> QCoro::Task<void> {
    ++runs;
    co_await dialogClosed;
  });
  auto first = notifier.notify();
  EXPECT_TRUE(notifier.isRunning());
  testing::expectValue(notifier.notify());  // dropped at once
  EXPECT_EQ(runs, 1);
  dialogClosed.complete();
  testing::expectValue(std::move(first));
  EXPECT_FALSE(notifier.isRunning());
  testing::expectValue(notifier.notify());
  EXPECT_EQ(runs, 2);

  // A screen that goes clears only its own action.
  const quint64 later = notifier.set([] { return platform::delay(1ms); });
  EXPECT_FALSE(notifier.clearIfHolds(handle));
  EXPECT_TRUE(notifier.holdsAction());
  EXPECT_TRUE(notifier.clearIfHolds(later));
  EXPECT_FALSE(notifier.holdsAction());

  // A failing action frees the slot and reaches the caller.
  notifier.set([]() -> QCoro::Task<void> {
    co_await platform::delay(1ms);
    throw platform::StateError("dialog failed");
  });
  testing::expectFailure<platform::StateError>(notifier.notify(), "dialog failed");
  EXPECT_FALSE(notifier.isRunning());
}

TEST_F(ApiServiceTest, RetryStageSendsFailedReadsAgain) {
  setRequestSettings(2, 100);
  main->api->reset();
  init(*main);
  const auto strictStatus = [](int status) { return status >= 200 && status < 300; };
  const struct {
    const char* name;
    QString method;
    QString path;
    int status;
    bool strict;  // the caller's own status test accepts 2xx only
    int tries;
  } cases[] = {
      {"GET 503", "GET", "/api/home", 503, false, 3},
      {"HEAD 502", "HEAD", "/api/home", 502, false, 3},
      {"POST 503", "POST", "/api/home", 503, false, 1},
      {"parse-url", "GET", "/api/videos/parse-url", 503, false, 1},
      {"404 is a reply", "GET", "/api/home", 404, false, 1},
      {"429 refused by the caller", "GET", "/api/home", 429, true, 1},
      {"403 refused by the caller", "GET", "/api/home", 403, true, 1},
      {"418 refused by the caller", "GET", "/api/home", 418, true, 3},
  };
  for (const auto& entry : cases) {
    SCOPED_TRACE(entry.name);
    int tries = 0;
    sealed.setHandler("*", entry.path, [&](const RecordedRequest&) {
      ++tries;
      return FakeReply::json({{"code", entry.status}, {"try", tries}}, entry.status);
    });
    main->waits.clear();
    RequestOptions options = get(entry.path);
    options.method = entry.method;
    if (entry.strict) options.validateStatus = strictStatus;
    const testing::Outcome outcome = send(options);
    EXPECT_EQ(tries, entry.tries);
    std::vector<qint64> waits;
    for (int k = 1; k < entry.tries; ++k) waits.push_back(100 * k);
    EXPECT_EQ(main->waits, waits);
    if (outcome.httpError) {
      ASSERT_TRUE(outcome.httpError->response());
      EXPECT_EQ(outcome.httpError->response()->data["try"], 1);  // the first failure
    } else {
      EXPECT_EQ(outcome.status(), 404);
    }
  }

  // A cancellation is never sent again.
  sealed.setReply("GET", QStringLiteral("/api/slow"), FakeReply::json(testing::ok()).withDelay(2s));
  RequestOptions options = get(QStringLiteral("/api/slow"));
  platform::CancelToken token;
  options.cancelToken = token;
  auto pending = main->client.request(options);
  ASSERT_TRUE(QTest::qWaitFor(
      [this] { return !sealed.innerRequestsTo(QStringLiteral("/api/slow")).isEmpty(); }));
  main->waits.clear();
  token.cancel(QStringLiteral("page closed"));
  const testing::Outcome cancelled = testing::outcomeOf(std::move(pending));
  EXPECT_EQ(cancelled.errorText(), "page closed");
  EXPECT_TRUE(main->waits.empty());
  EXPECT_EQ(sealed.innerRequestsTo(QStringLiteral("/api/slow")).size(), 1);
}

TEST_F(ApiServiceTest, AReplyRefusedForItsSizeIsNotFetchedAgain) {
  setRequestSettings(2, 100);
  main->api->reset();
  init(*main);
  const qint64 limit = 1024;
  const FakeReply large = FakeReply::json({{"code", 0}, {"data", std::string(8 * limit, 'a')}});
  // "/api/danmaku" travels plain, "/api/home" sealed.
  const struct {
    const char* name;
    QString path;
    bool sealedPath;
    FakeReply reply;
  } cases[] = {
      // In pieces, as a long reply arrives: a whole reply written at once and
      // closed can meet the close before its head is read, and the transport
      // sends the request again by itself, under the client.
      {"plain, without a length, counted as it arrives", QStringLiteral("/api/danmaku"), false,
       large.withoutLength().inPieces(limit / 2, std::chrono::milliseconds(5))},
      {"plain, its declared length over the limit", QStringLiteral("/api/danmaku"), false, large},
      {"sealed", QStringLiteral("/api/home"), true, large},
  };
  for (const auto& entry : cases) {
    SCOPED_TRACE(entry.name);
    int tries = 0;
    const auto handler = [&](const RecordedRequest&) {
      ++tries;
      return entry.reply;
    };
    if (entry.sealedPath) {
      sealed.setHandler("GET", entry.path, handler);
    } else {
      service.setHandler("GET", entry.path, handler);
    }
    main->waits.clear();
    RequestOptions options = get(entry.path);
    options.maxBodyBytes = limit;
    const testing::Outcome outcome = send(options);
    ASSERT_TRUE(outcome.httpError);
    EXPECT_EQ(outcome.httpError->kind(), HttpError::Kind::responseTooLarge);
    EXPECT_EQ(outcome.errorText(), "The response body exceeds the limit of 1024 bytes");
    EXPECT_EQ(tries, 1);
    EXPECT_TRUE(main->waits.empty());
  }
}

TEST_F(ApiServiceTest, ARetryIsSignedWithTheTokenStoredWhenItIsSent) {
  setRequestSettings(1, 100);
  main->api->reset();
  init(*main);
  // "/api/danmaku" travels plain, "/api/home" sealed.
  const struct {
    const char* name;
    QString path;
    bool sealedPath;
    bool signInAgain;  // else the user signs out
  } cases[] = {
      {"plain, signed out meanwhile", QStringLiteral("/api/danmaku"), false, false},
      {"plain, signed in anew meanwhile", QStringLiteral("/api/danmaku"), false, true},
      {"sealed, signed out meanwhile", QStringLiteral("/api/home"), true, false},
      {"sealed, signed in anew meanwhile", QStringLiteral("/api/home"), true, true},
  };
  for (const auto& entry : cases) {
    SCOPED_TRACE(entry.name);
    const ServiceTokens::Pair first = signIn();
    int tries = 0;
    // The first try fails after a while; the re-send is answered.
    const auto handler = [&tries](const RecordedRequest&) {
      ++tries;
      if (tries == 1) return FakeReply::json({{"code", 503}}, 503).withDelay(300ms);
      return FakeReply::json(testing::ok());
    };
    if (entry.sealedPath) {
      sealed.setHandler("GET", entry.path, handler);
    } else {
      service.setHandler("GET", entry.path, handler);
    }
    const auto received = [&] {
      return entry.sealedPath ? sealed.innerRequestsTo(entry.path)
                              : service.requestsTo(entry.path);
    };
    const qsizetype before = received().size();
    auto pending = main->client.request(get(entry.path));
    ASSERT_TRUE(QTest::qWaitFor([&] { return received().size() > before; }));

    std::optional<ServiceTokens::Pair> second;
    if (entry.signInAgain) {
      second = signIn();
    } else {
      ASSERT_TRUE(testing::valueOf(
          windows.main.auth->clearSessionIfCurrent(windows.main.auth->currentSession())));
    }
    const testing::Outcome outcome = testing::outcomeOf(std::move(pending));
    EXPECT_EQ(outcome.status(), 200) << outcome.errorText();
    const QList<RecordedRequest> sent = received().mid(before);
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].header("Authorization"), "Bearer " + first.accessToken.toUtf8());
    if (second) {
      EXPECT_EQ(sent[1].header("Authorization"), "Bearer " + second->accessToken.toUtf8());
    } else {
      EXPECT_FALSE(sent[1].hasHeader("Authorization"));
    }
    EXPECT_EQ(sent[1].header("X-App-Package"), "com.kelvarix.desktop");
  }
}

TEST_F(ApiServiceTest, ReadsAreSentAgainAfterADroppedConnectionUpToMaxRetries) {
  // The connection breaks off mid-reply (a connection dropped before any
  // byte of the reply may be re-sent by Qt itself).
  const FakeReply broken = FakeReply::json(testing::ok()).cutAfterBytes(4);
  const struct {
    const char* name;
    int maxRetries;
    int drops;  // connections dropped before the service answers
    int tries;
    bool answered;
  } cases[] = {
      {"max_retries 0: never sent again", 0, 1, 1, false},
      {"one drop, answered on the re-send", 2, 1, 2, true},
      {"every try dropped", 2, 5, 3, false},
  };
  for (const auto& entry : cases) {
    SCOPED_TRACE(entry.name);
    setRequestSettings(entry.maxRetries, 100);
    main->api->reset();
    init(*main);
    int tries = 0;
    sealed.setHandler("GET", QStringLiteral("/api/home"), [&](const RecordedRequest&) {
      ++tries;
      return tries <= entry.drops ? broken : FakeReply::json(testing::ok());
    });
    main->waits.clear();
    const testing::Outcome outcome = send(get(QStringLiteral("/api/home")));
    EXPECT_EQ(tries, entry.tries);
    std::vector<qint64> waits;
    for (int k = 1; k < entry.tries; ++k) waits.push_back(100 * k);
    EXPECT_EQ(main->waits, waits);
    if (entry.answered) {
      EXPECT_EQ(outcome.status(), 200) << outcome.errorText();
    } else {
      ASSERT_TRUE(outcome.httpError) << "expected the transport failure";
      EXPECT_EQ(outcome.httpError->kind(), HttpError::Kind::connectionError);
      EXPECT_FALSE(outcome.httpError->response());
    }
  }
}

TEST_F(ApiServiceTest, DemoCatalogueAnswersThroughTheSealedTransport) {
  const auto catalogue = testing::ServiceCatalogue::demo(service.baseUrl());
  testing::CatalogueRouter router(*catalogue);
  sealed.setRouter([&router](const RecordedRequest& request) { return router.handle(request); });

  const testing::Outcome video = send(get(QStringLiteral("/api/videos/1001")));
  ASSERT_TRUE(video.reply) << video.errorText();
  EXPECT_EQ(video.status(), 200);
  EXPECT_EQ(video.data()["code"], 0);
  EXPECT_TRUE(video.data()["data"].is_object());
  EXPECT_EQ(sealed.innerRequestsTo(QStringLiteral("/api/videos/1001")).size(), 1);

  // A signed-in call whose access token expired: the catalogue's own refresh.
  testing::Account& account =
      catalogue->accounts().addAccount(QStringLiteral("api-test"), QStringLiteral("secret-pw"));
  const testing::TokenPair issued = catalogue->accounts().issueTokens(account.id);
  testing::expectValue(windows.main.auth->saveTokens(issued.accessToken, issued.refreshToken));
  catalogue->clock().advance(std::chrono::seconds(catalogue->accounts().accessLifetime()) + 1s);

  const testing::Outcome status = send(get(QStringLiteral("/api/vip/status")));
  ASSERT_TRUE(status.reply) << status.errorText();
  EXPECT_EQ(status.status(), 200);
  EXPECT_EQ(status.data()["code"], 0);
  const std::optional<QString> renewed = storedAccessToken();
  ASSERT_TRUE(renewed);
  EXPECT_NE(*renewed, issued.accessToken);
  EXPECT_EQ(sealed.innerRequestsTo(QStringLiteral("/api/auth/refresh")).size(), 1);
}

}  // namespace
}  // namespace vorn
