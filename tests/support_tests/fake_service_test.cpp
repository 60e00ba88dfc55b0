#include "support/fake_service.h"

#include <gtest/gtest.h>

#include <QCoroAbstractSocket>
#include <QCoroSignal>
#include <QCoroTimer>
#include <QTcpSocket>
#include <memory>

#include "support/config_document.h"
#include "support_tests/http_fetch.h"

namespace vorn::testing {
namespace {

using namespace std::chrono_literals;
using Json = vorn::Json;

class FakeServiceTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(service.listen()); }

  FetchResult get(const QString& pathAndQuery, std::chrono::milliseconds timeout = {}) {
    return QCoro::waitFor(fetch(network, "GET", QUrl(service.url(pathAndQuery)), {}, {}, timeout));
  }

  FakeService service;
  QNetworkAccessManager network;
};

TEST_F(FakeServiceTest, ListensOnLoopbackWithAFreePort) {
  EXPECT_NE(service.port(), 0);
  EXPECT_EQ(service.baseUrl(), QStringLiteral("http://127.0.0.1:%1").arg(service.port()));
  FakeService second;
  ASSERT_TRUE(second.listen());
  EXPECT_NE(second.port(), service.port());
}

TEST_F(FakeServiceTest, RecordsEveryRequestAsReceived) {
  const FetchResult result = QCoro::waitFor(
      fetch(network, "POST", QUrl(service.url("/api/some%20where?a=1&b=x%20y%26z")), "{\"k\":1}",
            {{"X-Device-Id", "device-1"}, {"Content-Type", "application/json"}}));
  EXPECT_EQ(result.status, 404);

  ASSERT_EQ(service.requests().size(), 1);
  const RecordedRequest& request = service.requests().first();
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.path, "/api/some where");
  EXPECT_EQ(request.target, "/api/some%20where?a=1&b=x%20y%26z");
  EXPECT_EQ(request.queryValue("a"), "1");
  EXPECT_EQ(request.queryValue("b"), "x y&z");
  EXPECT_EQ(request.header("x-device-id"), "device-1");
  EXPECT_EQ(request.header("CONTENT-TYPE"), "application/json");
  EXPECT_FALSE(request.hasHeader("Authorization"));
  EXPECT_EQ(request.body, "{\"k\":1}");

  get("/two");
  EXPECT_EQ(service.requestsTo("/two").size(), 1);
  service.clearRequests();
  EXPECT_TRUE(service.requests().isEmpty());
}

TEST_F(FakeServiceTest, RoutesByMethodAndPathThenAnyMethodThenFallback) {
  service.setReply("GET", "/api/thing", FakeReply::json({{"via", "get"}}));
  service.setReply("*", "/api/thing", FakeReply::json({{"via", "any"}}, 201));
  service.setFallback([](const RecordedRequest& request) {
    return FakeReply::text("fallback " + request.method, 418);
  });

  EXPECT_EQ(get("/api/thing").body, R"({"via":"get"})");
  const auto post = QCoro::waitFor(fetch(network, "POST", QUrl(service.url("/api/thing")), "x"));
  EXPECT_EQ(post.status, 201);
  EXPECT_EQ(post.body, R"({"via":"any"})");
  const auto other = QCoro::waitFor(fetch(network, "PUT", QUrl(service.url("/api/other")), "x"));
  EXPECT_EQ(other.status, 418);
  EXPECT_EQ(other.body, "fallback PUT");

  service.removeRoute("GET", "/api/thing");
  EXPECT_EQ(get("/api/thing").body, R"({"via":"any"})");
}

TEST_F(FakeServiceTest, AHandlerMayRescriptItsOwnRouteAndItsFailureIsA500) {
  int calls = 0;
  service.setHandler("GET", "/api/once", [&](const RecordedRequest&) {
    ++calls;
    service.setReply("GET", "/api/once", FakeReply::text("later"));
    return FakeReply::text("first");
  });
  EXPECT_EQ(get("/api/once").body, "first");
  EXPECT_EQ(get("/api/once").body, "later");
  EXPECT_EQ(calls, 1);

  service.setHandler("GET", "/api/broken",
                     [](const RecordedRequest&) -> FakeReply { throw std::runtime_error("boom"); });
  const FetchResult broken = get("/api/broken");
  EXPECT_EQ(broken.status, 500);
  EXPECT_TRUE(broken.body.contains("boom"));
}

TEST_F(FakeServiceTest, ServesTheHealthReplyOkByDefaultAndAsScripted) {
  const FetchResult healthy = get("/api/health");
  EXPECT_EQ(healthy.status, 200);
  EXPECT_EQ(healthy.body, R"({"status":"ok"})");
  EXPECT_TRUE(healthy.contentType.startsWith("application/json"));

  struct Case {
    FakeService::Health health;
    int status;
    QByteArray body;
  };
  const Case cases[] = {
      {FakeService::Health::okUpperCase, 200, R"({"status":"OK"})"},
      {FakeService::Health::statusNotText, 200, R"({"status":true})"},
      {FakeService::Health::missingStatus, 200, "{}"},
      {FakeService::Health::notJson, 200, "ok"},
      {FakeService::Health::noContent, 204, ""},
      {FakeService::Health::serverError, 503, R"({"status":"ok"})"},
  };
  for (const Case& c : cases) {
    service.setHealthReply(FakeService::healthReply(c.health));
    const FetchResult result = get("/api/health");
    EXPECT_EQ(result.status, c.status) << c.body.constData();
    EXPECT_EQ(result.body, c.body);
  }
}

TEST_F(FakeServiceTest, ASlowReplyKeepsTheClientWaitingAndIsStillRecorded) {
  service.setHealthReply(FakeService::healthReply(FakeService::Health::ok).withDelay(300ms));
  const FetchResult slow = get("/api/health");
  EXPECT_EQ(slow.status, 200);
  EXPECT_GE(slow.headAfterMs, 280);

  service.clearRequests();
  service.setHealthReply(FakeService::healthReply(FakeService::Health::ok).withDelay(2s));
  const FetchResult timedOut = get("/api/health", 100ms);
  EXPECT_EQ(timedOut.error, QNetworkReply::OperationCanceledError);
  EXPECT_LT(timedOut.doneAfterMs, 1500);
  EXPECT_EQ(service.requestsTo("/api/health").size(), 1);
}

TEST_F(FakeServiceTest, ABodyDelaySendsTheHeadFirst) {
  service.setReply("GET", "/slow-body", FakeReply::text("body").withBodyDelay(1000ms));
  const FetchResult result = get("/slow-body");
  EXPECT_EQ(result.body, "body");
  EXPECT_LT(result.headAfterMs, 600);  // room for a loaded machine, well before the body
  EXPECT_GE(result.doneAfterMs, 980);
}

TEST_F(FakeServiceTest, ADroppedConnectionIsATransportFailure) {
  service.setReply("GET", "/drop", FakeReply::dropped());
  const FetchResult result = get("/drop");
  EXPECT_NE(result.error, QNetworkReply::NoError);
  EXPECT_EQ(result.status, 0);
  // The service goes on serving.
  EXPECT_EQ(get("/api/health").status, 200);
}

TEST_F(FakeServiceTest, RedirectsCarryTheirLocationAsGiven) {
  service.setReply("GET", "/r1", FakeReply::redirect(301, "/r2"));
  service.setReply("GET", "/r2", FakeReply::redirect(302, "r3?x=1"));
  service.setReply("GET", "/r3", FakeReply::redirect(307, service.configUrl()));
  service.setReply("GET", "/r4", FakeReply::empty(302));

  // Followed by hand, as the configuration loader does.
  QUrl url(service.url("/r1"));
  QList<int> statuses;
  FetchResult result;
  for (int hop = 0; hop < 6; ++hop) {
    result = QCoro::waitFor(fetch(network, "GET", url));
    statuses.append(result.status);
    if (result.location.isEmpty()) break;
    url = url.resolved(QUrl::fromEncoded(result.location));
  }
  EXPECT_EQ(statuses, (QList<int>{301, 302, 307, 200}));
  EXPECT_EQ(url, QUrl(service.configUrl()));
  EXPECT_EQ(service.requestsTo("/r3").first().queryValue("x"), "1");

  const FetchResult missing = get("/r4");
  EXPECT_EQ(missing.status, 302);
  EXPECT_TRUE(missing.location.isEmpty());
}

TEST_F(FakeServiceTest, ServesTheConfigurationDocumentInBothForms) {
  for (const auto encoding :
       {config_document::Encoding::base64, config_document::Encoding::salted}) {
    service.setConfigEncoding(encoding);
    const FetchResult result = get("/zelk.json");
    ASSERT_EQ(result.status, 200);
    EXPECT_EQ(result.body.startsWith("U2FsdGVkX1"), encoding == config_document::Encoding::salted);
    const Json document =
        Json::parse(config_document::decrypt(service.settings(), result.body).toStdString());
    const Json& api = document["api_config"];
    ASSERT_EQ(api["base_urls"].size(), 1u);
    EXPECT_EQ(api["base_urls"][0]["url"], service.baseUrl().toStdString());
    EXPECT_TRUE(api["base_urls"][0]["region"].is_string());
    EXPECT_TRUE(api["base_urls"][0]["weight"].is_number_integer());
    EXPECT_EQ(api["strategy"]["auto_switch"], true);
    EXPECT_EQ(api["request"],
              Json::parse(R"({"timeout_ms":5000,"max_retries":1,"retry_delay_ms":1000})"));
  }
}

TEST_F(FakeServiceTest, ChangesToTheDocumentApplyToTheNextFetch) {
  EXPECT_NE(get("/zelk.json").body, QByteArray());
  Json& document = service.configDocument();
  document["api_config"]["request"]["timeout_ms"] = 500;
  document["api_config"]["base_urls"].push_back(config_document::serverEntry(service.url("/b")));
  service.serveConfigDocumentAt("/mirror/zelk.json");

  const FetchResult result = get("/mirror/zelk.json");
  const Json served =
      Json::parse(config_document::decrypt(service.settings(), result.body).toStdString());
  EXPECT_EQ(served, service.configDocument());
  EXPECT_EQ(served["api_config"]["request"]["timeout_ms"], 500);
  EXPECT_EQ(served["api_config"]["base_urls"][1]["url"], service.url("/b").toStdString());
}

// Raw bytes on one connection: keep-alive, a chunked body, HEAD, then a
// request that does not parse.
TEST_F(FakeServiceTest, SpeaksHttp11OnOneConnection) {
  service.setHandler("POST", "/echo",
                     [](const RecordedRequest& request) { return FakeReply::text(request.body); });
  QTcpSocket socket;
  socket.connectToHost(QHostAddress::LocalHost, service.port());
  ASSERT_TRUE(QCoro::waitFor(qCoro(socket).waitForConnected(2000)));
  socket.write(
      "POST /echo HTTP/1.1\r\nHost: x\r\nContent-Length: 5\r\n\r\nhello"
      "POST /echo HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n"
      "3\r\nabc\r\n4;ext=1\r\ndefg\r\n0\r\n\r\n"
      "HEAD /api/health HTTP/1.1\r\nHost: x\r\n\r\n"
      "NONSENSE\r\n\r\n");
  QByteArray received;
  QObject::connect(&socket, &QTcpSocket::readyRead, [&] { received += socket.readAll(); });
  // The service closes the connection after answering the request it cannot parse.
  EXPECT_TRUE(QCoro::waitFor(qCoro(socket).waitForDisconnected(2s)));
  received += socket.readAll();

  const QByteArray expected =
      "HTTP/1.1 200 OK\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: 5\r\n\r\nhello"
      "HTTP/1.1 200 OK\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: "
      "7\r\n\r\nabcdefg"
      "HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: "
      "15\r\n\r\n"
      "HTTP/1.1 400 Bad Request\r\n";
  EXPECT_TRUE(received.startsWith(expected)) << received.constData();
  EXPECT_TRUE(received.contains("Connection: close"));
  EXPECT_EQ(socket.state(), QAbstractSocket::UnconnectedState);
  ASSERT_EQ(service.requests().size(), 3);
  EXPECT_EQ(service.requests()[1].body, "abcdefg");
}

TEST(FakeServiceLifetimeTest, EndsWithRepliesStillPending) {
  QNetworkAccessManager network;
  auto service = std::make_unique<FakeService>();
  ASSERT_TRUE(service->listen());
  service->setHealthReply(FakeService::healthReply(FakeService::Health::ok).withDelay(5s));
  QNetworkReply* reply = network.get(QNetworkRequest(QUrl(service->url("/api/health"))));
  QCoro::waitFor(qCoro(service.get(), &FakeService::requestReceived));
  service.reset();
  QCoro::waitFor(qCoro(reply).waitForFinished(2s));
  EXPECT_TRUE(reply->isFinished());
  EXPECT_NE(reply->error(), QNetworkReply::NoError);
  delete reply;
}

}  // namespace
}  // namespace vorn::testing
