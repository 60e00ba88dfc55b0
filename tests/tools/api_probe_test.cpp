// The API probe program against the fake service on 127.0.0.1 with the key
// exchange and the sealed transport: what it prints, its exit code, and that
// it keeps its state in its own folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include "platform/core/json.h"
#include <memory>

#include "support/catalogue/catalogue_router.h"
#include "support/catalogue/service_catalogue.h"
#include "support/fake_service.h"
#include "support/key_exchange_peer.h"
#include "support/notification_socket_peer.h"
#include "support/sealed_transport_peer.h"

namespace vorn::testing {
namespace {

using Json = vorn::Json;

struct ProbeRun {
  int exitCode = -1;
  QByteArray out;
  QByteArray err;
};

Json ok(Json data) { return {{"code", 0}, {"msg", "ok"}, {"data", std::move(data)}}; }

QByteArray printed(int status, const Json& body) {
  return "HTTP " + QByteArray::number(status) + "\n" + QByteArray::fromStdString(body.dump(2)) +
         "\n";
}

quint16 closedPort() {
  QTcpServer server;
  server.listen(QHostAddress::LocalHost);
  return server.serverPort();  // closed again when the server goes
}

class ApiProbeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(service.listen());
    ASSERT_TRUE(temporaryRoot.isValid());
    service.configDocument()["api_config"]["request"]["max_retries"] = 0;
    keys.setRequireChallenge(true);
  }

  // The program's environment: this service's configuration address, and
  // the temporary folder of the test, so a run leaves nothing elsewhere.
  QProcessEnvironment environment() const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VORN_CONFIG_URL"), service.configUrl());
    environment.insert(QStringLiteral("TMPDIR"), temporaryRoot.path());
    environment.remove(QStringLiteral("VORN_PROBE_HOME"));
    return environment;
  }

  // Runs the program while this thread's event loop serves its requests.
  ProbeRun probe(const QStringList& arguments, const QProcessEnvironment& environment) const {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(VORN_TEST_API_PROBE_PROGRAM), arguments);
    EXPECT_TRUE(process.waitForStarted(10000));
    const bool ended =
        QTest::qWaitFor([&process] { return process.state() == QProcess::NotRunning; }, 60000);
    EXPECT_TRUE(ended) << "the probe did not end";
    if (!ended) process.kill();
    process.waitForFinished(5000);
    ProbeRun run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
  }
  ProbeRun probe(const QStringList& arguments) const { return probe(arguments, environment()); }

  QByteArray deviceIdOfLastHealthCheck() const {
    return service.requestsTo(QStringLiteral("/api/health")).last().header("X-Device-Id");
  }

  FakeService service;
  KeyExchangePeer keys{service};
  SealedTransportPeer sealed{service, keys};
  QTemporaryDir temporaryRoot;
};

TEST_F(ApiProbeTest, PrintsTheStatusAndTheOpenedReply) {
  const Json video = ok({{"vod_id", 7}, {"vod_name", "天光"}, {"score", 8.0}});
  sealed.setReply("GET", QStringLiteral("/api/videos/7"), FakeReply::json(video));
  sealed.setReply("POST", QStringLiteral("/api/feedback"), FakeReply::json(ok({{"id", 3}})));
  sealed.setReply("GET", QStringLiteral("/api/user/profile"),
                  FakeReply::json({{"code", 404}, {"msg", "not here"}}, 404));
  sealed.setReply("GET", QStringLiteral("/api/rankings"),
                  FakeReply::json({{"code", 500}, {"msg", "down"}}, 500));

  struct Case {
    const char* name;
    QStringList arguments;
    int exitCode;
    QByteArray out;
    QByteArray errFirstLine;  // empty: nothing on standard error
    bool sealed;
  };
  const Case cases[] = {
      {"plain health check",
       {"GET", "/api/health"},
       0,
       printed(200, {{"status", "ok"}}),
       "",
       false},
      {"sealed GET", {"get", "/api/videos/7"}, 0, printed(200, video), "", true},
      {"sealed POST with a body",
       {"POST", "/api/feedback", R"({"content":"卡顿","rate":1.0})"},
       0,
       printed(200, ok({{"id", 3}})),
       "",
       true},
      {"a refusal below 500 is a reply",
       {"GET", "/api/user/profile"},
       0,
       printed(404, {{"code", 404}, {"msg", "not here"}}),
       "",
       true},
      {"500 prints its reply and fails",
       {"GET", "/api/rankings"},
       1,
       printed(500, {{"code", 500}, {"msg", "down"}}),
       "vorn-api-probe: 服务暂时不可用，请稍后重试（SRV-001）",
       true},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const qsizetype sealedBefore = sealed.opened().size();
    const ProbeRun run = probe(test.arguments);
    EXPECT_EQ(run.exitCode, test.exitCode);
    EXPECT_EQ(run.out, test.out);
    if (test.errFirstLine.isEmpty()) {
      EXPECT_FALSE(run.err.contains("vorn-api-probe: ")) << run.err.toStdString();
    } else {
      EXPECT_TRUE(run.err.split('\n').contains(test.errFirstLine)) << run.err.toStdString();
    }
    EXPECT_EQ(sealed.opened().size() - sealedBefore, test.sealed ? 1 : 0);
  }

  // The sealed requests never reached the service as plain ones, and the
  // body went inside the envelope as given (a real stays a real).
  EXPECT_TRUE(service.requestsTo(QStringLiteral("/api/videos/7")).isEmpty());
  const QList<RecordedRequest> feedback = sealed.innerRequestsTo(QStringLiteral("/api/feedback"));
  ASSERT_EQ(feedback.size(), 1);
  EXPECT_EQ(feedback[0].method, "POST");
  EXPECT_EQ(Json::parse(feedback[0].body.toStdString()),
            Json::parse(R"({"content":"卡顿","rate":1.0})"));
  EXPECT_TRUE(feedback[0].body.contains("1.0")) << feedback[0].body.toStdString();
}

TEST_F(ApiProbeTest, QueryInThePathTravelsInsideTheEnvelopeDecodedAndInOrder) {
  sealed.setReply("GET", QStringLiteral("/api/search"), FakeReply::json(ok(Json::array())));
  const ProbeRun run = probe({"GET", "/api/search?wd=%E5%A4%A9%20x&page=2&a+b=c%26d&flag&&empty="});
  ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();

  const QList<SealedTransportPeer::Opened> all = sealed.opened();
  ASSERT_EQ(all.size(), 1);
  const SealedTransportPeer::Opened& opened = all[0];
  EXPECT_EQ(opened.outer.path, SealedTransportPeer::sealedPath());
  EXPECT_TRUE(opened.outer.query.isEmpty());
  const Json envelope = Json::parse(opened.envelopeText.toStdString());
  EXPECT_EQ(envelope["path"], "/api/search");
  EXPECT_EQ(envelope["query"], "wd=%E5%A4%A9%20x&page=2&a%2Bb=c%26d&flag=&empty=");
  const QList<std::pair<QString, QString>> items =
      opened.inner.query.queryItems(QUrl::FullyDecoded);
  const QList<std::pair<QString, QString>> expected = {
      {"wd", "天 x"}, {"page", "2"}, {"a+b", "c&d"}, {"flag", ""}, {"empty", ""}};
  EXPECT_EQ(items, expected);
}

TEST_F(ApiProbeTest, FailuresGiveExitOneAndTheSafeTextOnStandardError) {
  QProcessEnvironment closed = environment();
  closed.insert(QStringLiteral("VORN_CONFIG_URL"),
                QStringLiteral("http://127.0.0.1:%1/zelk.json").arg(closedPort()));
  QProcessEnvironment badKey = environment();
  badKey.insert(QStringLiteral("VORN_CONFIG_AES_KEY"), QStringLiteral("not-hex"));

  struct Case {
    const char* name;
    QStringList arguments;
    QProcessEnvironment environment;
    QByteArray errFirstLine;
    QByteArray errSecondLineStart;
  };
  const Case cases[] = {
      {"configuration on a closed port",
       {"GET", "/api/health"},
       closed,
       "vorn-api-probe: 网络请求失败，请稍后重试（NET-001）",
       "vorn-api-probe: 网络服务初始化失败: "},
      {"a bad build-setting override",
       {"GET", "/api/health"},
       badKey,
       "vorn-api-probe: 应用配置异常，请重启后重试（CFG-001）",
       "vorn-api-probe: "},
      {"body that is not JSON",
       {"POST", "/api/feedback", "{nope"},
       environment(),
       "vorn-api-probe: JSON-BODY is not JSON: {nope",
       "Try "},
      {"path without a slash",
       {"GET", "api/health"},
       environment(),
       "vorn-api-probe: PATH must begin with \"/\": api/health",
       "Try "},
      {"missing path",
       {"GET"},
       environment(),
       "vorn-api-probe: expected METHOD PATH [JSON-BODY]",
       "Try "},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const qsizetype requestsBefore = service.requests().size();
    const ProbeRun run = probe(test.arguments, test.environment);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    // The client's console lines may come before the report.
    const QList<QByteArray> lines = run.err.split('\n');
    const qsizetype report = lines.indexOf(test.errFirstLine);
    ASSERT_GE(report, 0) << run.err.toStdString();
    EXPECT_TRUE(lines.value(report + 1).startsWith(test.errSecondLineStart))
        << run.err.toStdString();
    EXPECT_GT(lines.value(report + 1).size(), test.errSecondLineStart.size())
        << run.err.toStdString();
    EXPECT_EQ(service.requests().size(), requestsBefore);
  }
}

TEST_F(ApiProbeTest, KeepsItsStateInItsOwnFolder) {
  // A named home keeps the device id from run to run.
  QTemporaryDir home;
  QProcessEnvironment named = environment();
  named.insert(QStringLiteral("VORN_PROBE_HOME"), home.filePath(QStringLiteral("probe")));
  ASSERT_EQ(probe({"GET", "/api/health"}, named).exitCode, 0);
  const QByteArray first = deviceIdOfLastHealthCheck();
  ASSERT_EQ(probe({"GET", "/api/health"}, named).exitCode, 0);
  EXPECT_TRUE(first.startsWith("pc_")) << first.toStdString();
  EXPECT_EQ(deviceIdOfLastHealthCheck(), first);
  EXPECT_FALSE(QDir(home.filePath(QStringLiteral("probe"))).isEmpty());

  // Without one, each run starts afresh in a temporary folder and removes it.
  ASSERT_EQ(probe({"GET", "/api/health"}).exitCode, 0);
  const QByteArray fresh = deviceIdOfLastHealthCheck();
  ASSERT_EQ(probe({"GET", "/api/health"}).exitCode, 0);
  EXPECT_NE(fresh, first);
  EXPECT_NE(deviceIdOfLastHealthCheck(), fresh);
  EXPECT_TRUE(QDir(temporaryRoot.path()).isEmpty())
      << QDir(temporaryRoot.path())
             .entryList(QDir::AllEntries | QDir::NoDotAndDotDot)
             .join(u' ')
             .toStdString();
}

// The demo catalogue behind the sealed transport, with its notification socket.
class ApiProbeSessionTest : public ApiProbeTest {
 protected:
  void SetUp() override {
    ApiProbeTest::SetUp();
    sealed.setRouter([this](const RecordedRequest& request) { return router.handle(request); });
  }

  std::unique_ptr<ServiceCatalogue> catalogue = ServiceCatalogue::demo(service.baseUrl());
  CatalogueRouter router{*catalogue};
  NotificationSocketPeer socket{service, *catalogue};
};

TEST_F(ApiProbeSessionTest, SignsInFirstAndPrintsTheSocketsMessagesAfterTheReply) {
  const qint64 demo = catalogue->accounts().accountByName("demo")->id;
  const Json counts = catalogue->messages().unreadCounts(demo);
  const ProbeRun counted =
      probe({"--login", "demo", "demo123456", "GET", "/api/user/notifications/unread-count"});
  EXPECT_EQ(counted.exitCode, 0) << counted.err.toStdString();
  EXPECT_EQ(counted.out, printed(200, {{"code", 0}, {"msg", "ok"}, {"data", counts}}));
  EXPECT_EQ(socket.handshakes(), 0) << "no socket without --listen";

  const ProbeRun listened =
      probe({"--login", "demo", "demo123456", "--listen", "1", "POST",
             "/api/sync/watch_history/item", R"({"vodId":"1001","vodName":"x","progress":5})"});
  EXPECT_EQ(listened.exitCode, 0) << listened.err.toStdString();
  const QList<QByteArray> lines = listened.out.split('\n');
  ASSERT_FALSE(lines.isEmpty());
  EXPECT_EQ(lines.first(), "HTTP 200");
  EXPECT_TRUE(lines.contains("WS watch_history_changed {}")) << listened.out.toStdString();
  EXPECT_GT(lines.indexOf("WS watch_history_changed {}"), lines.indexOf("}"))
      << "messages follow the reply";
  EXPECT_EQ(socket.socketsOpened(), 1);
}

TEST_F(ApiProbeSessionTest, ARefusedSignInEndsTheRunWithItsReason) {
  const ProbeRun run = probe({"--login", "demo", "wrong-password", "GET", "/api/health"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
  EXPECT_TRUE(run.err.contains("vorn-api-probe: 用户名或密码不正确")) << run.err.toStdString();
  EXPECT_FALSE(run.err.contains("wrong-password")) << run.err.toStdString();

  struct Case {
    QStringList arguments;
    QByteArray message;
  };
  const Case usage[] = {
      {{"GET", "/api/health", "--login", "demo"}, "--login needs NAME and PASSWORD"},
      {{"--listen", "soon", "GET", "/api/health"}, "--listen needs SECONDS from 0 to 3600"},
      {{"--listen=3", "GET", "/api/health"}, "write --login NAME PASSWORD and --listen SECONDS"},
  };
  for (const Case& c : usage) {
    const ProbeRun refused = probe(c.arguments);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.startsWith("vorn-api-probe: " + c.message))
        << refused.err.toStdString();
  }
}

}  // namespace
}  // namespace vorn::testing
