// What HttpClient does on the wire: addresses, query and body encoding, the three time-outs,
// the status test, redirects, the response types and the body limit. Against a real server on 127.0.0.1.
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include "platform/http/http_client.h"
#include "platform/http/http_test_support.h"
#include "platform/http/scripted_http_server.h"
#include "support/deep_json.h"

namespace vorn::platform {
namespace {

using testing::errorOf;
using testing::finish;
using testing::ReceivedRequest;
using testing::responseOf;
using testing::ScriptedHttpServer;
using testing::ScriptedReply;
using namespace std::chrono_literals;
using Kind = HttpError::Kind;

TEST(HttpClientTransportTest, AddressesJoinBaseAndPathAndEncodeTheQueryInOrder) {
  ScriptedHttpServer server;
  struct Case {
    const char* name;
    QString baseUrl;
    QString path;
    QueryParameters query;
    QByteArray expectedTarget;
  };
  const QString base = server.baseUrl();
  const Case cases[] = {
      {"slashes between base and path collapse to one",
       base + "/api/",
       "/v1/items",
       {},
       "/api/v1/items"},
      {"a path without slash is joined with one", base + "/api", "v1", {}, "/api/v1"},
      {"query keeps its order and encodes all but unreserved characters",
       base,
       "/q",
       {{"z", "1"}, {"a b", "x&y=z+"}, {"name", "中"}, {"safe", "-._~"}, {"z", "2"}},
       "/q?z=1&a%20b=x%26y%3Dz%2B&name=%E4%B8%AD&safe=-._~&z=2"},
      {"query joins one already in the path", base, "/q?keep=1", {{"add", "2"}}, "/q?keep=1&add=2"},
      {"an absolute address ignores the base",
       "http://127.0.0.1:1/elsewhere",
       base + "/absolute",
       {{"k", "v"}},
       "/absolute?k=v"},
  };
  HttpClient client;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RequestOptions options;
    options.baseUrl = c.baseUrl;
    options.query = c.query;
    finish(client.get(c.path, options));
    ASSERT_FALSE(server.requests().empty());
    EXPECT_EQ(server.requests().back().target, c.expectedTarget);
  }
}

TEST(HttpClientTransportTest, RelativePathWithoutBaseUrlFailsBeforeSending) {
  HttpClient client;
  const auto result = finish(client.get("/api/health"));
  ASSERT_NE(errorOf(result), nullptr);
  EXPECT_EQ(errorOf(result)->kind(), Kind::unknown);
}

TEST(HttpClientTransportTest, BodiesAreSentWithTheirContentTypeUnlessOneIsSet) {
  ScriptedHttpServer server;
  server.on("/echo", ScriptedReply{});
  struct Case {
    const char* name;
    RequestBody body;
    HttpHeaders headers;
    QByteArray expectedType;
    QByteArray expectedBody;
  };
  const Case cases[] = {
      {"json keeps member order and real numbers",
       vorn::Json::parse(R"({"z":1,"a":1.0,"t":"中"})"),
       {},
       "application/json",
       R"({"z":1,"a":1.0,"t":"中"})"},
      {"text", QString("plain 中"), {}, "text/plain; charset=utf-8", "plain 中"},
      {"bytes",
       QByteArray("\x00\x01\xff", 3),
       {},
       "application/octet-stream",
       QByteArray("\x00\x01\xff", 3)},
      {"a content type of the request wins",
       QString("a=1"),
       {{"content-type", "application/x-www-form-urlencoded"}},
       "application/x-www-form-urlencoded",
       "a=1"},
  };
  HttpClient client;
  client.options().baseUrl = server.baseUrl();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RequestOptions options;
    options.headers = c.headers;
    const auto result = finish(client.post("/echo", c.body, options));
    ASSERT_NE(responseOf(result), nullptr) << errorOf(result)->what();
    const ReceivedRequest& received = server.requests().back();
    EXPECT_EQ(received.method, "POST");
    EXPECT_EQ(received.header("Content-Type"), c.expectedType);
    EXPECT_EQ(received.body, c.expectedBody);
  }
}

TEST(HttpClientTransportTest, BaseHeadersGoWithEveryRequestAndTheRequestsOwnWin) {
  ScriptedHttpServer server;
  server.on("/h", ScriptedReply{});
  HttpClient client;
  client.options().baseUrl = server.baseUrl();
  client.options().headers.set("User-Agent", "Base/1");
  client.options().headers.set("X-Base", "b");

  finish(client.get("/h"));
  RequestOptions own;
  own.headers.set("user-agent", "Own/2");
  finish(client.get("/h", own));

  ASSERT_EQ(server.requests().size(), 2u);
  EXPECT_EQ(server.requests()[0].header("User-Agent"), "Base/1");
  EXPECT_EQ(server.requests()[1].header("User-Agent"), "Own/2");
  EXPECT_EQ(server.requests()[1].header("X-Base"), "b");
}

TEST(HttpClientTransportTest, HeaderWithALineBreakIsRefusedUnsent) {
  ScriptedHttpServer server;
  HttpClient client;
  client.options().baseUrl = server.baseUrl();
  RequestOptions options;
  options.headers.set("Authorization", "Bearer x\r\nX-Injected: 1");
  const auto result = finish(client.get("/h", options));
  ASSERT_NE(errorOf(result), nullptr);
  EXPECT_EQ(errorOf(result)->kind(), Kind::unknown);
  EXPECT_EQ(server.connectionCount(), 0);
}

// Each limit covers its own phase only: a slow phase within its limit succeeds even when it
// takes longer than the other limits, and a body that keeps trickling in still runs out of the
// receive limit (it is not an inactivity limit).
TEST(HttpClientTransportTest, EachTimeOutFailsItsOwnPhaseWithItsOwnKind) {
  struct Case {
    const char* name;
    ScriptedHttpServer::Mode mode;
    ScriptedReply reply;
    QByteArray body;
    std::chrono::milliseconds connect, send, receive;
    std::optional<Kind> expected;  // none: the request succeeds
  };
  ScriptedReply delayedHead = ScriptedReply::json("{}");
  delayedHead.headDelay = 2s;
  ScriptedReply stalledBody = ScriptedReply::json(R"({"partial":"body"})");
  stalledBody.stallAfter = 5;
  ScriptedReply trickle = ScriptedReply::json(QByteArray(40, ' ') + "{}");
  trickle.chunkSize = 2;
  trickle.chunkInterval = 40ms;  // ~0.8 s in all, never 40 ms silent
  ScriptedReply slowButInTime = ScriptedReply::json("{}");
  slowButInTime.headDelay = 1s;
  const QByteArray hugeBody(64 * 1024 * 1024, 'x');

  const Case cases[] = {
      {"connect",
       ScriptedHttpServer::Mode::neverConnect,
       {},
       {},
       300ms,
       0ms,
       0ms,
       Kind::connectionTimeout},
      {"send",
       ScriptedHttpServer::Mode::neverRead,
       {},
       hugeBody,
       2s,
       300ms,
       0ms,
       Kind::sendTimeout},
      {"receive waiting for the head",
       ScriptedHttpServer::Mode::normal,
       delayedHead,
       {},
       2s,
       2s,
       300ms,
       Kind::receiveTimeout},
      {"receive with the body stalled",
       ScriptedHttpServer::Mode::normal,
       stalledBody,
       {},
       2s,
       2s,
       300ms,
       Kind::receiveTimeout},
      {"receive while the body trickles",
       ScriptedHttpServer::Mode::normal,
       trickle,
       {},
       2s,
       2s,
       300ms,
       Kind::receiveTimeout},
      {"slow reply within the receive limit", ScriptedHttpServer::Mode::normal, slowButInTime,
       "small body", 300ms, 300ms, 3s, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedHttpServer server(c.mode);
    server.on("/t", c.reply);
    HttpClient client;
    client.options().baseUrl = server.baseUrl();
    client.options().connectTimeout = c.connect;
    client.options().sendTimeout = c.send;
    client.options().receiveTimeout = c.receive;
    QElapsedTimer timer;
    timer.start();

    const auto result = finish(c.body.isEmpty() ? client.get("/t") : client.post("/t", c.body));

    if (!c.expected) {
      EXPECT_NE(responseOf(result), nullptr) << errorOf(result)->what();
      EXPECT_GE(testing::elapsedSince(timer), 1s);
      continue;
    }
    ASSERT_NE(errorOf(result), nullptr);
    EXPECT_EQ(HttpError::kindName(errorOf(result)->kind()), HttpError::kindName(*c.expected))
        << errorOf(result)->what();
    EXPECT_GE(testing::elapsedSince(timer), 250ms);
    EXPECT_LT(testing::elapsedSince(timer), 1500ms);
  }
}

TEST(HttpClientTransportTest, RefusedConnectionIsAConnectionError) {
  quint16 closedPort;
  {
    ScriptedHttpServer server;
    closedPort = server.port();
  }
  HttpClient client;
  client.options().baseUrl = QString("http://127.0.0.1:%1").arg(closedPort);
  const auto result = finish(client.get("/x"));
  ASSERT_NE(errorOf(result), nullptr);
  EXPECT_EQ(errorOf(result)->kind(), Kind::connectionError);
  EXPECT_FALSE(errorOf(result)->message().isEmpty());
}

TEST(HttpClientTransportTest, StatusTestDecidesBetweenReplyAndBadResponse) {
  struct Case {
    int status;
    std::function<bool(int)> validate;  // empty: the default 200-299
    bool isReply;
  };
  const auto below500 = [](int status) { return status < 500; };
  const Case cases[] = {
      {200, {}, true},       {204, {}, true},       {404, {}, false},       {401, {}, false},
      {401, below500, true}, {404, below500, true}, {500, below500, false},
  };
  ScriptedHttpServer server;
  HttpClient client;
  client.options().baseUrl = server.baseUrl();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    const QByteArray body = c.status == 204 ? QByteArray() : R"({"code":4013,"r":1.0})";
    server.on("/s", ScriptedReply::json(body, c.status));
    RequestOptions options;
    options.validateStatus = c.validate;

    const auto result = finish(client.get("/s", options));

    const HttpResponse* response = responseOf(result);
    if (!c.isReply) {
      ASSERT_NE(errorOf(result), nullptr);
      EXPECT_EQ(errorOf(result)->kind(), Kind::badResponse);
      ASSERT_TRUE(errorOf(result)->response().has_value());
      response = &*errorOf(result)->response();
    }
    ASSERT_NE(response, nullptr);
    EXPECT_EQ(response->statusCode, c.status);
    EXPECT_EQ(response->data.dump(), c.status == 204 ? "null" : R"({"code":4013,"r":1.0})");
  }
}

TEST(HttpClientTransportTest, RedirectsAreFollowedUnlessTheRequestTurnsThemOff) {
  ScriptedHttpServer server;
  ScriptedReply redirect;
  redirect.status = 302;
  redirect.headers = {{"Location", "/to"}};
  redirect.body = "moved";
  server.on("/from", redirect);
  server.on("/to", ScriptedReply::json(R"({"at":"to"})"));
  HttpClient client;
  client.options().baseUrl = server.baseUrl();

  const auto followed = finish(client.get("/from"));
  ASSERT_NE(responseOf(followed), nullptr) << errorOf(followed)->what();
  EXPECT_EQ(responseOf(followed)->statusCode, 200);
  EXPECT_TRUE(responseOf(followed)->redirected);
  EXPECT_EQ(responseOf(followed)->url.path(), "/to");

  RequestOptions manual;
  manual.followRedirects = false;
  manual.validateStatus = [](int status) { return status < 500; };
  const auto kept = finish(client.get("/from", manual));
  ASSERT_NE(responseOf(kept), nullptr) << errorOf(kept)->what();
  EXPECT_EQ(responseOf(kept)->statusCode, 302);
  EXPECT_FALSE(responseOf(kept)->redirected);
  EXPECT_EQ(responseOf(kept)->headers.value("location"), "/to");
  EXPECT_EQ(server.requests().back().path, "/from");
}

TEST(HttpClientTransportTest, ResponseTypesHandOverTheBodyAsAsked) {
  struct Case {
    const char* name;
    ResponseType type;
    QByteArray body;
    std::string expectedData;  // dump() of HttpResponse::data
    // How the body travels: in pieces of this size (0: at once), without a "Content-Length".
    qsizetype pieceSize = 0;
    bool withoutLength = false;
  };
  // A body read in many pieces must come out byte for byte.
  QByteArray large(300 * 1024, Qt::Uninitialized);
  for (qsizetype i = 0; i < large.size(); ++i) {
    large[i] = static_cast<char>((i * 131 + i / 977) & 0xFF);
  }
  const std::string deep = vorn::testing::nestedJson(vorn::testing::kOverflowingDepth);
  // Large enough to be parsed away from the event loop.
  std::string largeJson = R"({"z":[)";
  for (int i = 0; i < 2000; ++i) {
    if (i > 0) largeJson += ',';
    largeJson += R"({"id":)" + std::to_string(i) + R"(,"r":0.5,"a":"x"})";
  }
  largeJson += "]}";
  const QByteArray largeText = QByteArray(64 * 1024, 'y');
  const Case cases[] = {
      {"json keeps integers, reals and member order", ResponseType::json,
       R"({"z":1,"r":1.0,"big":12345678901234,"a":[true,null]})",
       R"({"z":1,"r":1.0,"big":12345678901234,"a":[true,null]})"},
      {"json that does not parse stays text", ResponseType::json, "<html>oops</html>",
       R"("<html>oops</html>")"},
      {"empty json body is null", ResponseType::json, "", "null"},
      {"json nested too deep stays text", ResponseType::json, QByteArray::fromStdString(deep),
       vorn::Json(deep).dump()},
      {"text", ResponseType::text, R"({"not":"parsed"})", R"("{\"not\":\"parsed\"}")"},
      {"bytes leave data empty", ResponseType::bytes, QByteArray("\x1f\x8b\x00\xff", 4), "null"},
      {"malformed UTF-8 in text becomes U+FFFD", ResponseType::text, "a\xff", "\"a\xef\xbf\xbd\""},
      {"malformed UTF-8 in json that does not parse too", ResponseType::json, "<\xc3\x28>",
       "\"<\xef\xbf\xbd(>\""},
      {"large json is parsed the same, in pieces", ResponseType::json,
       QByteArray::fromStdString(largeJson), largeJson, 7001},
      {"large json that does not parse stays text", ResponseType::json, largeText,
       vorn::Json(largeText.toStdString()).dump()},
      {"bytes in many pieces", ResponseType::bytes, large, "null", 7001},
      {"bytes in many pieces without a length", ResponseType::bytes, large, "null", 4093, true},
  };
  ScriptedHttpServer server;
  HttpClient client;
  client.options().baseUrl = server.baseUrl();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedReply reply;
    reply.body = c.body;
    reply.chunkSize = c.pieceSize;
    reply.withoutLength = c.withoutLength;
    server.on("/r", reply);
    RequestOptions options;
    options.responseType = c.type;

    const auto result = finish(client.get("/r", options));

    ASSERT_NE(responseOf(result), nullptr) << errorOf(result)->what();
    EXPECT_EQ(responseOf(result)->data.dump(), c.expectedData);
    EXPECT_EQ(responseOf(result)->body, c.body);
  }
}

TEST(HttpClientTransportTest, ABodyOverItsLimitIsRefusedAsSoonAsItPassesIt) {
  ScriptedReply endless;
  endless.body = QByteArray(64 * 1024, 'x');
  endless.endless = true;
  ScriptedReply declared = ScriptedReply::json(QByteArray(2000, ' ') + "{}");
  ScriptedReply stalled = declared;
  stalled.stallAfter = 0;  // only a declared length, and then silence
  struct Case {
    const char* name;
    ScriptedReply reply;
    std::optional<qint64> requestLimit;  // none: the client's limit of 1 MiB
    qint64 refusedAt;                    // -1: the reply arrives whole
  };
  const Case cases[] = {
      {"a body without length that never ends", endless, std::nullopt, 1024 * 1024},
      {"the request's own limit wins over the client's", endless, 256 * 1024, 256 * 1024},
      {"a declared length over the limit, before any body byte", stalled, 1000, 1000},
      {"a body at the limit arrives", declared, 2002, -1},
      {"a negative limit is none", declared, -1, -1},
  };
  ScriptedHttpServer server;
  HttpClient client;
  client.options().baseUrl = server.baseUrl();
  client.options().receiveTimeout = 5s;
  client.options().maxBodyBytes = 1024 * 1024;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server.on("/r", c.reply);
    RequestOptions options;
    options.maxBodyBytes = c.requestLimit;

    const auto result = finish(client.get("/r", options));

    if (c.refusedAt < 0) {
      EXPECT_NE(responseOf(result), nullptr) << errorOf(result)->what();
      continue;
    }
    ASSERT_NE(errorOf(result), nullptr);
    EXPECT_EQ(errorOf(result)->kind(), Kind::responseTooLarge);
    EXPECT_EQ(QString::fromUtf8(errorOf(result)->what()),
              QStringLiteral("The response body exceeds the limit of %1 bytes").arg(c.refusedAt));
  }
}

}  // namespace
}  // namespace vorn::platform
