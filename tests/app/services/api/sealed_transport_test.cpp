// The sealed transport end to end: the window's shared client seals, the fake
// service opens, answers and seals back, the client opens.
#include <gtest/gtest.h>

#include <QTest>
#include <QUrlQuery>

#include "app/console_capture.h"
#include "app/services/api/api_reply_limits.h"
#include "app/services/api/api_test_support.h"
#include "app/services/api/encryption_interceptor.h"
#include "app/services/api/request_envelope.h"

namespace vorn {
namespace {

using namespace std::chrono_literals;
using Json = vorn::Json;
using platform::HttpError;
using platform::RequestOptions;
using testing::FakeReply;
using testing::KeyExchangePeer;
using testing::RecordedRequest;
using testing::SealedTransportPeer;
using Mismatch = SealedTransportPeer::Mismatch;

class SealedTransportTest : public testing::ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    setRequestSettings(0, 100);
    init(*main);
    sealed.setRouter([](const RecordedRequest& request) {
      return FakeReply::json(testing::ok({{"path", request.path.toStdString()}}));
    });
  }

  testing::Outcome send(RequestOptions options, testing::ApiTestWindow* window = nullptr) {
    return testing::outcomeOf((window ? window : main.get())->client.request(std::move(options)));
  }

  static RequestOptions request(const QString& method, const QString& path) {
    RequestOptions options;
    options.method = method;
    options.path = path;
    return options;
  }

  QString deviceId() { return testing::valueOf(windows.main.auth->getDeviceId()); }

  QByteArray sessionKey() const { return keys.sessions().last().aesKey; }
};

TEST(SealedPathsTest, ExcludedPathsAreThoseListedOrContinuedBySlashOrQuestionMark) {
  const struct {
    const char* path;
    bool excluded;
  } cases[] = {
      {"/api/pc/meta", true},
      {"/api/pc/meta/", true},
      {"/api/pc/meta?v=2", true},
      {"/api/pc/metadata", false},
      {"/api/danmaku/123/seg", true},
      {"/api/health", true},
      {"/api/healthcheck", false},
      {"/api/sync/push", true},
      {"/api/sync/preferences", true},
      {"/api/captcha/rotate/init", true},
      {"/api/captcha/rotate/verify", false},
      {"/ws/notifications", true},
      {"/ws", false},
      {"/api/videos/1", false},
      {"/api/version", true},
      {"/api/versions", false},
  };
  for (const auto& entry : cases) {
    EXPECT_EQ(EncryptionInterceptor::isExcludedPath(QString::fromUtf8(entry.path)), entry.excluded)
        << entry.path;
  }
}

TEST(SealedPathsTest, QueryComponentsAreEscapedAsRfc2396Says) {
  EXPECT_EQ(RequestEnvelope::escapeComponent(QStringLiteral("a b-_.!~*'()/?&=+:#é")),
            QStringLiteral("a%20b-_.!~*'()%2F%3F%26%3D%2B%3A%23%C3%A9"));
}

TEST_F(SealedTransportTest, SealsTheRequestAndOpensTheReply) {
  const testing::ServiceTokens::Pair pair = signIn();
  sealed.setReply("GET", QStringLiteral("/api/videos/1"),
                  FakeReply::json(testing::ok({{"id", 1}, {"title", "片名"}, {"score", 8.0}})));

  const testing::Outcome outcome =
      send(request(QStringLiteral("GET"), QStringLiteral("/api/videos/1")));
  ASSERT_TRUE(outcome.reply) << outcome.errorText();
  EXPECT_EQ(outcome.status(), 200);
  EXPECT_EQ(outcome.data().dump(),
            R"({"code":0,"msg":"ok","data":{"id":1,"title":"片名","score":8.0}})");

  ASSERT_EQ(sealed.opened().size(), 1);
  const SealedTransportPeer::Opened opened = sealed.opened().first();
  const RecordedRequest& outer = opened.outer;
  EXPECT_EQ(outer.method, "POST");
  EXPECT_EQ(outer.target, "/api/sync/push");
  EXPECT_EQ(outer.header("X-Req-Id"), deviceId().toUtf8());
  EXPECT_EQ(outer.header("X-Req-Trace").size(), 32);
  EXPECT_EQ(outer.header("X-Req-Token").size(), 64);
  EXPECT_FALSE(outer.header("X-Req-Ts").isEmpty());
  EXPECT_EQ(outer.header("Content-Type"), "application/json");
  for (const char* moved : {"X-Device-Id", "Authorization", "X-App-Package", "X-App-Signature",
                            "X-App-Version-Code", "X-App-Version-Name"}) {
    EXPECT_FALSE(outer.hasHeader(moved)) << moved;
  }
  const Json outerBody = Json::parse(outer.body.toStdString());
  ASSERT_EQ(outerBody.size(), 1);
  EXPECT_TRUE(outerBody["bundle"].is_string());
  EXPECT_FALSE(outer.body.contains(pair.accessToken.toUtf8()));

  const Json envelope = Json::parse(opened.envelopeText.toStdString());
  std::vector<std::string> members;
  for (const auto& [name, value] : envelope.items()) members.push_back(name);
  EXPECT_EQ(members, (std::vector<std::string>{"method", "path", "query", "headers", "body"}));
  std::vector<std::string> headerNames;
  for (const auto& [name, value] : envelope["headers"].items()) headerNames.push_back(name);
  EXPECT_EQ(headerNames,
            (std::vector<std::string>{"Authorization", "X-App-Package", "X-App-Signature",
                                      "X-App-Version-Code", "X-App-Version-Name"}));
  EXPECT_EQ(envelope["headers"]["Authorization"], "Bearer " + pair.accessToken.toStdString());
  EXPECT_EQ(envelope["headers"]["X-App-Signature"], settings->appSignature().toStdString());
  EXPECT_EQ(envelope["method"], "GET");
  EXPECT_EQ(envelope["path"], "/api/videos/1");
  EXPECT_EQ(envelope["query"], "");
  EXPECT_EQ(envelope["body"], "");
}

TEST_F(SealedTransportTest, EnvelopeCarriesQueryAndBodyAsTheServiceExpects) {
  const struct {
    const char* name;
    QString method;
    QString path;
    platform::QueryParameters query;
    platform::RequestBody body;
    std::string expectedPath;
    std::string expectedQuery;
    std::string expectedBody;
    std::optional<std::string> expectedContentType;
  } cases[] = {
      {"no parameters, no body", "GET", "/api/videos", {}, {}, "/api/videos", "", "", {}},
      {"space and reserved characters",
       "GET",
       "/api/search",
       {{"q", "a b"}, {"tag", "x&y/é"}},
       {},
       "/api/search",
       "q=a%20b&tag=x%26y%2F%C3%A9",
       "",
       {}},
      {"list body",
       "POST",
       "/api/sync/history",
       {},
       Json::array({1, "二"}),
       "/api/sync/history",
       "",
       R"([1,"二"])",
       "application/json"},
      {"map body",
       "POST",
       "/api/feedback",
       {},
       Json{{"b", 1}, {"a", 2.5}},
       "/api/feedback",
       "",
       R"({"b":1,"a":2.5})",
       "application/json"},
      {"text body",
       "PUT",
       "/api/note",
       {},
       QStringLiteral("plain text"),
       "/api/note",
       "",
       "plain text",
       "text/plain; charset=utf-8"},
      {"absolute address: its query first, a name in both takes the request's value",
       "GET",
       "http://elsewhere.invalid/api/list?a=1&c=3",
       {{"b", "2"}, {"c", "4"}},
       {},
       "/api/list",
       "a=1&c=4&b=2",
       "",
       {}},
  };
  for (const auto& entry : cases) {
    SCOPED_TRACE(entry.name);
    RequestOptions options = request(entry.method, entry.path);
    options.query = entry.query;
    options.body = entry.body;
    const testing::Outcome outcome = send(options);
    ASSERT_TRUE(outcome.reply) << outcome.errorText();
    EXPECT_EQ(outcome.data()["data"]["path"], entry.expectedPath);

    const Json envelope = Json::parse(sealed.opened().last().envelopeText.toStdString());
    EXPECT_EQ(envelope["method"], entry.method.toStdString());
    EXPECT_EQ(envelope["path"], entry.expectedPath);
    EXPECT_EQ(envelope["query"], entry.expectedQuery);
    EXPECT_EQ(envelope["body"], entry.expectedBody);
    if (entry.expectedContentType) {
      EXPECT_EQ(envelope["headers"]["Content-Type"], *entry.expectedContentType);
    } else {
      EXPECT_FALSE(envelope["headers"].contains("Content-Type"));
    }
  }
}

TEST_F(SealedTransportTest, PlainPathsTravelAsTheyAre) {
  const testing::Outcome outcome =
      send(request(QStringLiteral("GET"), QStringLiteral("/api/health")));
  ASSERT_TRUE(outcome.reply) << outcome.errorText();
  EXPECT_EQ(outcome.data()["status"], "ok");
  EXPECT_TRUE(sealed.opened().isEmpty());
  const RecordedRequest plain = service.requestsTo(QStringLiteral("/api/health")).last();
  EXPECT_EQ(plain.header("X-Device-Id"), deviceId().toUtf8());
  EXPECT_EQ(plain.header("X-App-Package"), "com.kelvarix.desktop");
}

TEST_F(SealedTransportTest, RepliesThatNeverEndAreRefusedAtTheLimitOfTheirKind) {
  // Bodies without length that go on for as long as the client reads.
  const FakeReply endless = FakeReply::text(QByteArray(32 * 1024, 'A'))
                                .inPieces(32 * 1024, 1ms)
                                .repeatedForever();
  const auto refusal = [](qint64 limit) {
    return QStringLiteral("The response body exceeds the limit of %1 bytes").arg(limit).toStdString();
  };

  testing::expectValue(main->encryption->ensureValidKeys());
  service.setReply("POST", SealedTransportPeer::sealedPath(), endless);
  EXPECT_EQ(send(request(QStringLiteral("GET"), QStringLiteral("/api/videos/1"))).errorText(),
            refusal(api_reply_limits::kJsonBytes));

  main->encryption->clearKeys();
  service.setReply("POST", KeyExchangePeer::exchangePath(), endless);
  EXPECT_EQ(testing::outcomeOf(main->encryption->ensureValidKeys()),
            refusal(api_reply_limits::kKeyExchangeBytes));
}

TEST_F(SealedTransportTest, KeyMismatchRenewsTheKeysOnceAndSendsAgain) {
  for (const Mismatch form : {Mismatch::status401Code4002, Mismatch::status400Code4003,
                              Mismatch::status400Code4003Text}) {
    SCOPED_TRACE(static_cast<int>(form));
    ASSERT_TRUE(send(request(QStringLiteral("GET"), QStringLiteral("/warm-up"))).reply);
    const qsizetype exchangesBefore = exchanges();
    const QByteArray keyBefore = sessionKey();
    const qsizetype openedBefore = sealed.opened().size();

    sealed.queueKeyMismatch(form);
    const testing::Outcome outcome =
        send(request(QStringLiteral("POST"), QStringLiteral("/api/favorites")));
    ASSERT_TRUE(outcome.reply) << outcome.errorText();
    EXPECT_EQ(outcome.status(), 200);
    EXPECT_EQ(outcome.data()["data"]["path"], "/api/favorites");
    EXPECT_EQ(exchanges(), exchangesBefore + 1);
    ASSERT_EQ(sealed.opened().size(), openedBefore + 1);
    EXPECT_NE(sealed.opened().last().aesKey, keyBefore);
    EXPECT_EQ(sealed.opened().last().aesKey, sessionKey());
  }
}

TEST_F(SealedTransportTest, MismatchOnTheSecondSendReachesTheCallerAsThePlainReply) {
  ASSERT_TRUE(send(request(QStringLiteral("GET"), QStringLiteral("/warm-up"))).reply);
  const qsizetype exchangesBefore = exchanges();
  sealed.queueKeyMismatch(Mismatch::status401Code4002);
  sealed.queueKeyMismatch(Mismatch::status400Code4003Text);

  const testing::Outcome outcome =
      send(request(QStringLiteral("GET"), QStringLiteral("/api/videos/2")));
  ASSERT_TRUE(outcome.reply) << outcome.errorText();
  EXPECT_EQ(outcome.status(), 400);
  EXPECT_EQ(outcome.data()["code"], "4003");
  EXPECT_EQ(exchanges(), exchangesBefore + 1);
  EXPECT_EQ(sealed.keyMismatchesAnswered(), 2);
}

TEST_F(SealedTransportTest, SimultaneousMismatchesShareOneRenewal) {
  ASSERT_TRUE(send(request(QStringLiteral("GET"), QStringLiteral("/warm-up"))).reply);
  const qsizetype exchangesBefore = exchanges();
  sealed.queueKeyMismatch(Mismatch::status401Code4002);
  sealed.queueKeyMismatch(Mismatch::status400Code4003);

  auto first = main->client.request(request(QStringLiteral("GET"), QStringLiteral("/a")));
  auto second = main->client.request(request(QStringLiteral("POST"), QStringLiteral("/b")));
  EXPECT_EQ(testing::outcomeOf(std::move(first)).status(), 200);
  EXPECT_EQ(testing::outcomeOf(std::move(second)).status(), 200);
  EXPECT_EQ(exchanges(), exchangesBefore + 1);
}

TEST_F(SealedTransportTest, LateMismatchAfterARenewalOnlySendsAgain) {
  ASSERT_TRUE(send(request(QStringLiteral("GET"), QStringLiteral("/warm-up"))).reply);
  const qsizetype exchangesBefore = exchanges();
  // Both are sealed with the same keys; the second mismatch arrives after
  // the first one's renewal has replaced them.
  sealed.queueKeyMismatch(Mismatch::status401Code4002);
  sealed.queueKeyMismatch(Mismatch::status401Code4002, 400ms);

  auto first = main->client.request(request(QStringLiteral("GET"), QStringLiteral("/a")));
  auto second = main->client.request(request(QStringLiteral("GET"), QStringLiteral("/b")));
  EXPECT_EQ(testing::outcomeOf(std::move(first)).status(), 200);
  EXPECT_EQ(testing::outcomeOf(std::move(second)).status(), 200);
  EXPECT_EQ(exchanges(), exchangesBefore + 1);
  EXPECT_EQ(sealed.opened().size(), 3);
}

TEST_F(SealedTransportTest, ReplyIsOpenedWithTheKeysItsRequestWasSealedWith) {
  ASSERT_TRUE(send(request(QStringLiteral("GET"), QStringLiteral("/warm-up"))).reply);
  sealed.setReply("GET", QStringLiteral("/api/slow"),
                  FakeReply::json(testing::ok({{"slow", true}})).withDelay(400ms));
  auto slow = main->client.request(request(QStringLiteral("GET"), QStringLiteral("/api/slow")));
  ASSERT_TRUE(QTest::qWaitFor([this] { return sealed.innerRequestsTo("/api/slow").size() == 1; }));
  const QByteArray sealedWith = sessionKey();

  // The session is renewed while the slow reply is on its way.
  main->encryption->clearKeys();
  ASSERT_TRUE(send(request(QStringLiteral("GET"), QStringLiteral("/renewed"))).reply);
  ASSERT_NE(sessionKey(), sealedWith);

  const testing::Outcome outcome = testing::outcomeOf(std::move(slow));
  ASSERT_TRUE(outcome.reply) << outcome.errorText();
  EXPECT_EQ(outcome.data()["data"]["slow"], true);
  EXPECT_EQ(sealed.innerRequestsTo("/api/slow").size(), 1);
}

TEST_F(SealedTransportTest, ReplyThatCannotBeOpenedIsRecoveredOnlyForReads) {
  ASSERT_TRUE(send(request(QStringLiteral("GET"), QStringLiteral("/warm-up"))).reply);
  const struct {
    const char* method;
    int corrupt;
    int status;  // of the inner reply
    bool recovered;
    int renewals;
  } cases[] = {
      {"GET", 1, 200, true, 1},  {"HEAD", 1, 200, true, 1}, {"POST", 1, 200, false, 0},
      {"GET", 2, 200, false, 1}, {"GET", 1, 503, true, 1},
  };
  for (const auto& entry : cases) {
    SCOPED_TRACE(std::string(entry.method) + " corrupt " + std::to_string(entry.corrupt) +
                 " status " + std::to_string(entry.status));
    testing::ConsoleCapture console;
    const qsizetype exchangesBefore = exchanges();
    int answered = 0;
    sealed.setHandler("*", QStringLiteral("/api/detail"), [&](const RecordedRequest&) {
      ++answered;
      return FakeReply::json(testing::ok({{"n", answered}}), answered == 1 ? entry.status : 200);
    });
    sealed.queueCorruptReplies(entry.corrupt);

    const testing::Outcome outcome =
        send(request(QString::fromUtf8(entry.method), QStringLiteral("/api/detail")));
    EXPECT_EQ(exchanges(), exchangesBefore + entry.renewals);
    if (entry.recovered) {
      ASSERT_TRUE(outcome.reply) << outcome.errorText();
      EXPECT_EQ(outcome.status(), 200);
      if (std::string(entry.method) == "GET") {
        EXPECT_EQ(outcome.data()["data"]["n"], 2);
      }
      EXPECT_EQ(answered, 2);
    } else {
      ASSERT_TRUE(outcome.httpError);
      EXPECT_EQ(outcome.errorText(), "E013: AES-GCM authentication failed");
      ASSERT_TRUE(outcome.httpError->response());
      EXPECT_TRUE(outcome.httpError->response()->data.contains("bundle"));
    }
    EXPECT_EQ(console.linesStartingWith("[EncryptionInterceptor] E014: ").size(),
              entry.status >= 500 ? 1 : 0);
    if (entry.status >= 500) {
      EXPECT_EQ(console.linesStartingWith("[EncryptionInterceptor] E014: ").first(),
                "[EncryptionInterceptor] E014: FormatError");
    }
  }
}

TEST_F(SealedTransportTest, SealedServerErrorReachesTheRetryStageOpened) {
  setRequestSettings(1, 40);
  main->api->reset();
  init(*main);
  for (const char* method : {"GET", "POST"}) {
    SCOPED_TRACE(method);
    int tries = 0;
    sealed.setHandler("*", QStringLiteral("/api/home"), [&](const RecordedRequest&) {
      ++tries;
      return FakeReply::json({{"code", 500}, {"msg", "busy"}, {"try", tries}}, 500);
    });
    main->waits.clear();
    const testing::Outcome outcome =
        send(request(QString::fromUtf8(method), QStringLiteral("/api/home")));
    ASSERT_TRUE(outcome.httpError);
    EXPECT_EQ(outcome.httpError->kind(), HttpError::Kind::badResponse);
    ASSERT_TRUE(outcome.httpError->response());
    EXPECT_EQ(outcome.httpError->response()->statusCode, 500);
    // The caller gets the first try's failure, opened.
    EXPECT_EQ(outcome.httpError->response()->data.dump(), R"({"code":500,"msg":"busy","try":1})");
    const bool read = std::string(method) == "GET";
    EXPECT_EQ(tries, read ? 2 : 1);
    EXPECT_EQ(main->waits, read ? std::vector<qint64>{40} : std::vector<qint64>{});
  }
}

TEST_F(SealedTransportTest, SealingFailuresGoStraightToTheCaller) {
  setRequestSettings(2, 10);
  const struct {
    const char* name;
    std::function<void()> script;
    platform::RequestBody body;
    std::string error;
    const char* consoleKind;
  } cases[] = {
      {"the exchange is refused with 4006",
       [&] { keys.queueExchangeReply(KeyExchangePeer::codeReply(4006, "mismatch")); },
       {},
       "KEY_MISMATCH",
       nullptr},
      {"the exchange fails",
       [&] { keys.queueExchangeReply(KeyExchangePeer::codeReply(4001, "refused")); },
       {},
       "E012: E010: refused",
       "Error"},
      {"a byte body", [] {}, QByteArray("\x01\x02", 2),
       "E012: a byte body cannot travel in the sealed envelope", "InvalidArgumentError"},
  };
  for (const auto& entry : cases) {
    SCOPED_TRACE(entry.name);
    main->encryption->clearKeys();
    main->api->reset();
    init(*main);
    entry.script();
    testing::ConsoleCapture console;
    const qsizetype pushesBefore = service.requestsTo(SealedTransportPeer::sealedPath()).size();
    RequestOptions options = request(QStringLiteral("GET"), QStringLiteral("/api/videos/3"));
    options.body = entry.body;
    const testing::Outcome outcome = send(options);
    ASSERT_TRUE(outcome.httpError);
    EXPECT_EQ(outcome.errorText(), entry.error);
    EXPECT_EQ(outcome.httpError->kind(), HttpError::Kind::unknown);
    // Not sealed, not sent, and not retried.
    EXPECT_EQ(service.requestsTo(SealedTransportPeer::sealedPath()).size(), pushesBefore);
    EXPECT_TRUE(main->waits.empty());
    const QStringList lines = console.linesStartingWith("[EncryptionInterceptor] E012: ");
    if (entry.consoleKind) {
      ASSERT_EQ(lines.size(), 1);
      EXPECT_EQ(lines.first(), QStringLiteral("[EncryptionInterceptor] E012: ") +
                                   QString::fromUtf8(entry.consoleKind));
    } else {
      EXPECT_TRUE(lines.isEmpty());
    }
  }
}

TEST_F(SealedTransportTest, PlayerWindowCopiesTheMainSessionBeforeEverySealedRequest) {
  init(*player);
  ASSERT_TRUE(send(request(QStringLiteral("GET"), QStringLiteral("/warm-up"))).reply);
  const qsizetype exchangesBefore = exchanges();

  const testing::Outcome first =
      send(request(QStringLiteral("GET"), QStringLiteral("/api/videos/9")), player.get());
  ASSERT_TRUE(first.reply) << first.errorText();
  EXPECT_EQ(player->sessionCopies, 1);
  EXPECT_EQ(sealed.opened().last().aesKey, sessionKey());

  // Requests at the same moment share one copy.
  player->copyDelay = 100ms;
  auto a = player->client.request(request(QStringLiteral("GET"), QStringLiteral("/a")));
  auto b = player->client.request(request(QStringLiteral("GET"), QStringLiteral("/b")));
  EXPECT_EQ(testing::outcomeOf(std::move(a)).status(), 200);
  EXPECT_EQ(testing::outcomeOf(std::move(b)).status(), 200);
  EXPECT_EQ(player->sessionCopies, 2);

  // A session the main window renewed is what the player window seals with next.
  main->encryption->clearKeys();
  ASSERT_TRUE(send(request(QStringLiteral("GET"), QStringLiteral("/renewed"))).reply);
  EXPECT_EQ(exchanges(), exchangesBefore + 1);
  ASSERT_TRUE(send(request(QStringLiteral("GET"), QStringLiteral("/c")), player.get()).reply);
  EXPECT_EQ(sealed.opened().last().aesKey, sessionKey());
  EXPECT_EQ(player->sessionCopies, 3);
  EXPECT_EQ(exchanges(), exchangesBefore + 1);
}

}  // namespace
}  // namespace vorn
