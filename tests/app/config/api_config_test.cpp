#include "app/config/api_config.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <memory>

#include "app/config/build_settings.h"
#include "app/console_capture.h"
#include "app/qstring_printer.h"
#include "platform/async/delay.h"
#include "platform/core/errors.h"
#include "support/deep_json.h"
#include "support/config_document.h"
#include "support/fake_service.h"
#include "support/http_connection.h"
#include "support/task_outcome.h"
#include "support/wait_limit.h"

namespace vorn {
namespace {

using namespace std::chrono_literals;
using Json = vorn::Json;
using testing::FakeReply;
using testing::FakeService;
using testing::config_document::Encoding;
using testing::config_document::makeDocument;
using testing::config_document::serverEntry;

const std::string kInitFailed = "网络服务初始化失败: ";

using testing::outcomeOf;

void waitFor(std::chrono::milliseconds duration) { QCoro::waitFor(platform::delay(duration)); }

class ApiConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(service.listen());
    config = std::make_unique<ApiConfig>(sources());
  }

  // The build's settings with the configuration address pointing here.
  ApiConfig::Sources sources() const {
    BuildSettings::Values values = BuildSettings::compiledValues();
    values.configUrl = service.configUrl();
    values.fallbackUrl = service.url("/zelkpc404.php");
    return ApiConfig::Sources::fromBuildSettings(BuildSettings(values));
  }

  // Serves a document text (before encryption) at the configuration address.
  void serveDocumentText(const QByteArray& plaintext) {
    service.setReply("GET", "/zelk.json", FakeReply::text(service.encryptConfigText(plaintext)));
  }

  FakeService service;
  std::unique_ptr<ApiConfig> config;
};

TEST_F(ApiConfigTest, LoadsEitherEncodingAndChoosesTheHealthyServer) {
  for (const Encoding encoding : {Encoding::base64, Encoding::salted}) {
    SCOPED_TRACE(encoding == Encoding::salted ? "salted" : "base64");
    service.setConfigEncoding(encoding);
    Json document = makeDocument({service.baseUrl()});
    document["api_config"]["request"] = {
        {"timeout_ms", 4321}, {"max_retries", 3}, {"retry_delay_ms", 250}};
    service.setConfigDocument(document);
    ApiConfig fresh(sources());
    EXPECT_FALSE(fresh.isInitialized());
    EXPECT_EQ(fresh.maxRetries(), 1);
    EXPECT_EQ(fresh.retryDelayMs(), 1000);

    ASSERT_EQ(outcomeOf(fresh.initialize()), "ok");
    EXPECT_TRUE(fresh.isInitialized());
    EXPECT_EQ(fresh.baseUrl(), service.baseUrl());
    EXPECT_EQ(fresh.timeoutMs(), 4321);
    EXPECT_EQ(fresh.maxRetries(), 3);
    EXPECT_EQ(fresh.retryDelayMs(), 250);
    EXPECT_FALSE(fresh.security().has_value());
    ASSERT_TRUE(fresh.document().has_value());
    EXPECT_EQ(fresh.document()->apiConfig.baseUrls.size(), 1);
    EXPECT_EQ(fresh.buildUrl(), service.baseUrl() + "/api/pc/meta");
  }
  // The fetch and the health check are plain GETs without API headers.
  for (const auto& request : service.requests()) {
    EXPECT_EQ(request.method, "GET");
    EXPECT_FALSE(request.hasHeader("X-Device-Id"));
    EXPECT_FALSE(request.hasHeader("Authorization"));
  }
}

TEST_F(ApiConfigTest, ConcurrentCallersShareOneInitialisation) {
  service.setReply("GET", "/zelk.json",
                   FakeReply::text(service.encryptedConfigDocument()).withDelay(200ms));
  auto first = config->initialize();
  auto second = config->initialize();
  EXPECT_EQ(outcomeOf(std::move(first)), "ok");
  EXPECT_EQ(outcomeOf(std::move(second)), "ok");
  EXPECT_EQ(service.requestsTo("/zelk.json").size(), 1);
  EXPECT_EQ(service.requestsTo("/api/health").size(), 1);

  // Initialised: returns at once.
  EXPECT_EQ(outcomeOf(config->initialize()), "ok");
  EXPECT_EQ(service.requestsTo("/zelk.json").size(), 1);
}

TEST_F(ApiConfigTest, AFailureIsSharedAndTheNextCallStartsAfresh) {
  service.setReply("GET", "/zelk.json", FakeReply::text("", 503).withDelay(100ms));
  auto first = config->initialize();
  auto second = config->initialize();
  EXPECT_EQ(outcomeOf(std::move(first)), kInitFailed + "服务器连接失败：503");
  EXPECT_EQ(outcomeOf(std::move(second)), kInitFailed + "服务器连接失败：503");
  EXPECT_EQ(service.requestsTo("/zelk.json").size(), 1);
  EXPECT_FALSE(config->isInitialized());

  service.serveConfigDocumentAt("/zelk.json");
  EXPECT_EQ(outcomeOf(config->initialize()), "ok");
  EXPECT_EQ(service.requestsTo("/zelk.json").size(), 2);
}

TEST_F(ApiConfigTest, BrokenDocumentsAndRepliesFailWithTheirTexts) {
  const auto documentWith = [this](const std::function<void(Json&)>& change) {
    Json document = makeDocument({service.baseUrl()});
    change(document);
    return FakeReply::text(service.encryptConfigText(QByteArray::fromStdString(document.dump())));
  };
  const auto encrypted = [this](const QByteArray& plaintext) {
    return FakeReply::text(service.encryptConfigText(plaintext));
  };
  Json deepSecurity = makeDocument({service.baseUrl()});
  deepSecurity["api_config"]["request"]["security"] = "@deep@";
  const QByteArray deepSecurityText = QByteArray::fromStdString(testing::withNestedJson(
      deepSecurity.dump(), "\"@deep@\"", testing::kOverflowingDepth));
  struct Case {
    const char* name;
    FakeReply reply;
    std::string failure;
  };
  const Case cases[] = {
      {"status 404", FakeReply::text("gone", 404), "服务器连接失败：404"},
      {"status 500", FakeReply::text("oops", 500), "服务器连接失败：500"},
      {"empty body", FakeReply::empty(200), "服务器返回空内容"},
      {"white space body", FakeReply::text(" \n\t "), "配置文件解密失败，拒绝使用未验证内容"},
      {"not encrypted", FakeReply::json(makeDocument({service.baseUrl()})),
       "配置文件解密失败，拒绝使用未验证内容"},
      {"a list", encrypted("[1, 2]"), "配置格式无效"},
      {"not JSON", encrypted("api_config"), "配置格式无效"},
      {"security nested too deep", encrypted(deepSecurityText), "配置格式无效"},
      {"no api_config", encrypted(R"({"version": "1"})"), "配置缺少API配置"},
      {"api_config not an object", encrypted(R"({"api_config": []})"),
       "Configuration member \"api_config\" must be an object"},
      {"empty base_urls",
       documentWith([](Json& d) { d["api_config"]["base_urls"] = Json::array(); }),
       "服务器配置中没有可用的服务器"},
      {"ftp base URL",
       documentWith([](Json& d) { d["api_config"]["base_urls"][0]["url"] = "ftp://127.0.0.1/"; }),
       "服务器地址无效"},
      {"base URL with user information", documentWith([](Json& d) {
         d["api_config"]["base_urls"][0]["url"] = "http://u:p@127.0.0.1/";
       }),
       "服务器地址无效"},
      {"base URL without host",
       documentWith([](Json& d) { d["api_config"]["base_urls"][0]["url"] = "http:///x"; }),
       "服务器地址无效"},
      {"no region", documentWith([](Json& d) { d["api_config"]["base_urls"][0].erase("region"); }),
       "Configuration member \"api_config.base_urls[0].region\" is missing"},
      {"weight as text",
       documentWith([](Json& d) { d["api_config"]["base_urls"][0]["weight"] = "100"; }),
       "Configuration member \"api_config.base_urls[0].weight\" must be an integer"},
      {"weight as real",
       documentWith([](Json& d) { d["api_config"]["base_urls"][0]["weight"] = 1.5; }),
       "Configuration member \"api_config.base_urls[0].weight\" must be an integer"},
      {"entry not an object",
       documentWith([](Json& d) { d["api_config"]["base_urls"][0] = "http://x"; }),
       "Configuration member \"api_config.base_urls[0]\" must be an object"},
      {"no strategy", documentWith([](Json& d) { d["api_config"].erase("strategy"); }),
       "Configuration member \"api_config.strategy\" is missing"},
      {"auto_switch as text",
       documentWith([](Json& d) { d["api_config"]["strategy"]["auto_switch"] = "yes"; }),
       "Configuration member \"api_config.strategy.auto_switch\" must be a boolean"},
      {"no timeout_ms",
       documentWith([](Json& d) { d["api_config"]["request"].erase("timeout_ms"); }),
       "Configuration member \"api_config.request.timeout_ms\" is missing"},
      {"retries as text",
       documentWith([](Json& d) { d["api_config"]["request"]["max_retries"] = "1"; }),
       "Configuration member \"api_config.request.max_retries\" must be an integer"},
      {"no healthy server", documentWith([this](Json& d) {
         d["api_config"]["base_urls"][0]["url"] = service.url("/dead").toStdString();
       }),
       "所有服务器健康检查均失败"},
      {"dropped connection", FakeReply::dropped(), "<transport>"},
      {"body of exactly 1 MiB is read", FakeReply::text(QByteArray(1024 * 1024, 'A')),
       "配置文件解密失败，拒绝使用未验证内容"},
      {"body over 1 MiB", FakeReply::text(QByteArray(1024 * 1024 + 1, 'A')),
       "The response body exceeds the limit of 1048576 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    service.setReply("GET", "/zelk.json", c.reply);
    ApiConfig fresh(sources());
    const std::string outcome = outcomeOf(fresh.initialize());
    if (c.failure == "<transport>") {
      EXPECT_TRUE(outcome.starts_with(kInitFailed)) << outcome;
      EXPECT_GT(outcome.size(), kInitFailed.size());
    } else {
      EXPECT_EQ(outcome, kInitFailed + c.failure);
    }
    EXPECT_FALSE(fresh.isInitialized());
    EXPECT_THROW(fresh.baseUrl(), platform::StateError);
  }
}

TEST_F(ApiConfigTest, SecurityIsCopiedOnlyWhenItIsAnObject) {
  Json document = makeDocument({service.baseUrl()});
  document["api_config"]["request"]["security"] = "not an object";
  service.setConfigDocument(document);
  ASSERT_EQ(outcomeOf(config->initialize()), "ok");
  EXPECT_FALSE(config->security().has_value());

  document["api_config"]["request"]["security"] = {{"key_seed", "s"}, {"iterations", 7}};
  service.setConfigDocument(document);
  config->reset();
  ASSERT_EQ(outcomeOf(config->initialize()), "ok");
  EXPECT_EQ(config->security(), (Json{{"key_seed", "s"}, {"iterations", 7}}));
}

TEST_F(ApiConfigTest, RedirectsAreFollowedByHandUpToFive) {
  // /hop/N redirects to /hop/N-1; /hop/0 is the document.
  service.setFallback([this](const testing::RecordedRequest& request) {
    if (!request.path.startsWith("/hop/")) return FakeReply::text("not found", 404);
    const int remaining = request.path.mid(5).toInt();
    if (remaining == 0) return FakeReply::text(service.encryptedConfigDocument());
    static const int statuses[] = {301, 302, 303, 307, 308};
    // Relative and absolute locations in turn.
    const QString next = QStringLiteral("/hop/%1").arg(remaining - 1);
    return FakeReply::redirect(statuses[remaining % 5],
                               remaining % 2 ? next.mid(1 + 4) : service.url(next));
  });
  struct Case {
    int redirects;
    std::string outcome;
  };
  const Case cases[] = {{0, "ok"}, {1, "ok"}, {5, "ok"}, {6, kInitFailed + "重定向次数过多"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.redirects);
    service.clearRequests();
    ApiConfig::Sources hops = sources();
    hops.configUrls = {service.url(QStringLiteral("/hop/%1").arg(c.redirects))};
    ApiConfig fresh(hops);
    EXPECT_EQ(outcomeOf(fresh.initialize()), c.outcome);
    EXPECT_EQ(service.requests().size() - service.requestsTo("/api/health").size(),
              std::min(c.redirects, 5) + 1);
  }
}

TEST_F(ApiConfigTest, RedirectTargetsAreResolvedAndChecked) {
  struct Case {
    const char* name;
    FakeReply reply;
    std::string outcome;
  };
  service.serveConfigDocumentAt("/dir/doc.json");
  const Case cases[] = {
      {"relative to the current folder", FakeReply::redirect(302, "doc.json"), "ok"},
      {"absolute path", FakeReply::redirect(307, "/dir/doc.json"), "ok"},
      {"other scheme", FakeReply::redirect(301, "ftp://127.0.0.1/zelk.json"),
       kInitFailed + "地址必须使用 HTTP 或 HTTPS"},
      {"user information",
       FakeReply::redirect(301, "http://user@127.0.0.1:" + QString::number(service.port()) + "/"),
       kInitFailed + "地址必须使用 HTTP 或 HTTPS"},
      {"no location", FakeReply::empty(302), kInitFailed + "重定向缺少目标"},
      {"empty location", FakeReply::redirect(301, ""), kInitFailed + "重定向缺少目标"},
      // The transport drops an empty header; white space it does not trim stays.
      {"blank location", FakeReply::redirect(307, QStringLiteral("\u3000")),
       kInitFailed + "重定向缺少目标"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    service.setReply("GET", "/dir/start", c.reply);
    ApiConfig::Sources start = sources();
    start.configUrls = {service.url("/dir/start")};
    ApiConfig fresh(start);
    EXPECT_EQ(outcomeOf(fresh.initialize()), c.outcome);
  }
}

TEST_F(ApiConfigTest, GetHttpsGivesTheFinalResponseOfAnyStatus) {
  service.setReply("GET", "/a", FakeReply::redirect(302, "/b"));
  service.setReply("GET", "/b", FakeReply::text("teapot body", 418).withHeader("X-Kind", "tea"));
  const auto response = testing::expectValue(ApiConfig::getHttps(service.url("/a")));
  EXPECT_EQ(response.statusCode, 418);
  EXPECT_EQ(response.body, "teapot body");
  EXPECT_EQ(response.headers.value("x-kind"), "tea");
  testing::expectFailure<platform::FormatError>(ApiConfig::getHttps("file:///etc/passwd"),
                                                "地址必须使用 HTTP 或 HTTPS");
}

TEST_F(ApiConfigTest, HealthReplies) {
  using Health = FakeService::Health;
  struct Case {
    Health health;
    bool healthy;
  };
  const Case cases[] = {
      {Health::ok, true},
      {Health::okUpperCase, true},
      {Health::statusNotText, false},
      {Health::missingStatus, false},
      {Health::notJson, false},
      {Health::noContent, false},
      {Health::serverError, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.health));
    service.setHealthReply(FakeService::healthReply(c.health));
    ApiConfig fresh(sources());
    EXPECT_EQ(outcomeOf(fresh.initialize()),
              c.healthy ? "ok" : kInitFailed + "所有服务器健康检查均失败");
  }
  service.setHealthReply(FakeReply::json({{"status", "Ok"}, {"extra", 1}}));
  ApiConfig mixedCase(sources());
  EXPECT_EQ(outcomeOf(mixedCase.initialize()), "ok");
  // A healthy answer past the size limit is not read.
  service.setHealthReply(
      FakeReply::json({{"status", "ok"}, {"padding", std::string(1024 * 1024, ' ')}}));
  ApiConfig oversized(sources());
  EXPECT_EQ(outcomeOf(oversized.initialize()), kInitFailed + "所有服务器健康检查均失败");
}

TEST_F(ApiConfigTest, ServersAreCheckedInOrderUntilTheFirstHealthyOne) {
  FakeService unhealthy, healthy, untouched;
  for (FakeService* other : {&unhealthy, &healthy, &untouched}) ASSERT_TRUE(other->listen());
  unhealthy.setHealthReply(FakeReply::json({{"status", "down"}}).withDelay(150ms));
  QElapsedTimer clock;
  qint64 secondCheckedAt = -1;
  QObject::connect(&healthy, &FakeService::requestReceived,
                   [&] { secondCheckedAt = clock.elapsed(); });
  service.setConfigDocument(
      makeDocument({unhealthy.baseUrl() + " ", healthy.baseUrl() + "/", untouched.baseUrl()}));
  clock.start();
  ASSERT_EQ(outcomeOf(config->initialize()), "ok");
  EXPECT_EQ(config->baseUrl(), healthy.baseUrl() + "/");  // trimmed, as written
  EXPECT_EQ(unhealthy.requestsTo("/api/health").size(), 1);
  ASSERT_EQ(healthy.requests().size(), 1);
  EXPECT_EQ(healthy.requests().first().target, "/api/health");  // one "/" between
  EXPECT_TRUE(untouched.requests().isEmpty());
  EXPECT_GE(secondCheckedAt, 140) << "the second check did not wait for the first";
  EXPECT_EQ(config->buildUrl(), healthy.baseUrl() + "/api/pc/meta");
}

TEST_F(ApiConfigTest, OnlyOneTrailingSlashIsRemovedFromABaseUrl) {
  service.setConfigDocument(makeDocument({service.url("/prefix/")}));
  service.setReply("GET", "/prefix/api/health", FakeService::healthReply(FakeService::Health::ok));
  ASSERT_EQ(outcomeOf(config->initialize()), "ok");
  EXPECT_EQ(service.requestsTo("/prefix/api/health").size(), 1);
  EXPECT_EQ(ApiConfig::joinUrl("http://h//", "/api/health"), "http://h//api/health");
  EXPECT_EQ(ApiConfig::joinUrl("http://h", "/api/pc/meta"), "http://h/api/pc/meta");
}

TEST_F(ApiConfigTest, EachHealthCheckIsLimitedToTheTimeoutButNeverOverThreeSeconds) {
  struct Case {
    int timeoutMs;
    std::chrono::milliseconds healthDelay;
    bool healthy;
    qint64 minElapsed;
    qint64 maxElapsed;
  };
  // A check that waited for the late reply would come out healthy; the upper bounds only catch
  // a hang and leave room for a loaded machine.
  const Case cases[] = {
      {500, 1000ms, false, 450, 1500},
      {10000, 4000ms, false, 2900, 4500},
      {10000, 2000ms, true, 1900, 3900},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.timeoutMs);
    Json document = makeDocument({service.baseUrl()});
    document["api_config"]["request"]["timeout_ms"] = c.timeoutMs;
    service.setConfigDocument(document);
    service.setHealthReply(
        FakeService::healthReply(FakeService::Health::ok).withDelay(c.healthDelay));
    ApiConfig fresh(sources());
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(outcomeOf(fresh.initialize()) == "ok", c.healthy);
    EXPECT_GE(clock.elapsed(), c.minElapsed);
    EXPECT_LE(clock.elapsed(), c.maxElapsed);
    // The document's settings applied although the server choice failed.
    EXPECT_EQ(fresh.document().has_value(), true);
    waitFor(std::max<std::chrono::milliseconds>(
        0ms, c.healthDelay - std::chrono::milliseconds(clock.elapsed()) + 50ms));
  }
}

TEST_F(ApiConfigTest, BeforeAnyDocumentTheWholeFetchHasFiveSeconds) {
  // Each step would allow 10 s; the whole fetch is limited to 5 s.
  service.setReply("GET", "/zelk.json",
                   FakeReply::text(service.encryptedConfigDocument()).withDelay(6000ms));
  QElapsedTimer clock;
  clock.start();
  const std::string outcome = outcomeOf(config->initialize());
  EXPECT_EQ(outcome, kInitFailed + "Fetching the configuration timed out after 5000 ms");
  EXPECT_GE(clock.elapsed(), 4900);
  EXPECT_LT(clock.elapsed(), 8000);

  // The late document arrives and is dropped.
  waitFor(1500ms);
  EXPECT_FALSE(config->isInitialized());
  EXPECT_FALSE(config->document().has_value());
  EXPECT_TRUE(service.requestsTo("/api/health").isEmpty());
}

TEST_F(ApiConfigTest, TheLastDocumentsTimeoutLimitsTheNextFetch) {
  Json document = makeDocument({service.url("/dead")});  // no healthy server
  document["api_config"]["request"]["timeout_ms"] = 300;
  service.setConfigDocument(document);
  EXPECT_EQ(outcomeOf(config->initialize()), kInitFailed + "所有服务器健康检查均失败");
  // The settings stay applied after the failure and after a reset.
  config->reset();
  // A prompt head, then a body held for an hour: only a cancel ends the fetch
  // before its own step limits do (the receive step allows twice the step limit).
  service.setReply("GET", "/zelk.json",
                   FakeReply::text(service.encryptedConfigDocument()).withBodyDelay(1h));
  EXPECT_EQ(outcomeOf(config->initialize()),
            kInitFailed + "Fetching the configuration timed out after 300 ms");
  // The fetch past its time is cancelled rather than buffering on: its
  // connection goes long before the fetch's own limit would end it.
  QElapsedTimer sinceTheFailure;
  sinceTheFailure.start();
  const auto openConnections = [this] {
    return service.findChildren<testing::HttpConnection*>(Qt::FindDirectChildrenOnly).size();
  };
  EXPECT_TRUE(QTest::qWaitFor([&] { return openConnections() == 0; }, testing::kWaitLimitMs))
      << "the fetch still holds its connection";
  EXPECT_LT(sinceTheFailure.elapsed(), ApiConfig::kFetchStepLimitMs)
      << "the connection ended at the fetch's own limit, not with a cancel";
}

TEST_F(ApiConfigTest, AResetStopsTheRunningInitialisation) {
  const std::string superseded =
      kInitFailed + "the configuration was reset while it was loading";
  service.setReply("GET", "/zelk.json",
                   FakeReply::text(service.encryptedConfigDocument()).withDelay(200ms));
  auto stale = config->initialize();
  config->reset();
  auto fresh = config->initialize();
  EXPECT_EQ(outcomeOf(std::move(stale)), superseded);
  EXPECT_EQ(outcomeOf(std::move(fresh)), "ok");
  EXPECT_TRUE(config->isInitialized());
  EXPECT_EQ(service.requestsTo("/zelk.json").size(), 2);

  // A reset during the health check: the server chosen afterwards is not applied.
  config->reset();
  service.serveConfigDocumentAt("/zelk.json");
  service.setHealthReply(
      FakeService::healthReply(FakeService::Health::ok).withDelay(200ms));
  const qsizetype checksBefore = service.requestsTo("/api/health").size();
  auto checking = config->initialize();
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return service.requestsTo("/api/health").size() > checksBefore; }));
  config->reset();
  EXPECT_EQ(outcomeOf(std::move(checking)), superseded);
  EXPECT_FALSE(config->isInitialized());
  EXPECT_FALSE(config->document().has_value());
  EXPECT_THROW(config->baseUrl(), platform::StateError);
}

TEST_F(ApiConfigTest, ResetForgetsTheChoiceButKeepsTheRequestSettings) {
  Json document = makeDocument({service.baseUrl()});
  document["api_config"]["request"] = {{"timeout_ms", 2500},
                                       {"max_retries", 4},
                                       {"retry_delay_ms", 100},
                                       {"security", {{"enabled", false}}}};
  service.setConfigDocument(document);
  EXPECT_EQ(config->buildUrl(), "/api/pc/meta");
  ASSERT_EQ(outcomeOf(config->initialize()), "ok");
  config->reset();
  EXPECT_FALSE(config->isInitialized());
  EXPECT_FALSE(config->document().has_value());
  EXPECT_FALSE(config->security().has_value());
  EXPECT_EQ(config->buildUrl(), "/api/pc/meta");
  EXPECT_EQ(config->maxRetries(), 4);
  EXPECT_EQ(config->retryDelayMs(), 100);
  try {
    config->timeoutMs();
    ADD_FAILURE() << "no failure";
  } catch (const platform::StateError& error) {
    EXPECT_EQ(std::string(error.what()), "网络服务尚未初始化");
  }
  ASSERT_EQ(outcomeOf(config->initialize()), "ok");
  EXPECT_EQ(config->timeoutMs(), 2500);
  EXPECT_EQ(service.requestsTo("/zelk.json").size(), 2);
}

TEST_F(ApiConfigTest, ConfigurationAddressesAreCheckedDeduplicatedAndTriedInOrder) {
  FakeService broken;
  ASSERT_TRUE(broken.listen());
  broken.setReply("GET", "/zelk.json", FakeReply::text("", 502));
  ApiConfig::Sources several = sources();
  several.configUrls = {"ftp://127.0.0.1/zelk.json", " " + broken.configUrl() + " ",
                        broken.configUrl(), service.configUrl()};
  ApiConfig fresh(several);
  testing::ConsoleCapture console;
  ASSERT_EQ(outcomeOf(fresh.initialize()), "ok");
  EXPECT_EQ(broken.requestsTo("/zelk.json").size(), 1);
  EXPECT_EQ(
      console.linesStartingWith("[ApiConfig] ").join("\n").toStdString(),
      ("[ApiConfig] 配置节点加载失败 url=" + broken.configUrl() + " error=服务器连接失败：502")
          .toStdString());

  several.configUrls = {"ftp://127.0.0.1/zelk.json", "http://user@127.0.0.1/zelk.json"};
  ApiConfig none(several);
  EXPECT_EQ(outcomeOf(none.initialize()), kInitFailed + "所有配置地址均无法连接");
  EXPECT_TRUE(
      console.anyLineContains("[ApiConfig] 网络服务初始化最终失败: 所有配置地址均无法连接"));
}

TEST_F(ApiConfigTest, ConsoleLinesCarryAddressesAndErrorsButNoKeys) {
  testing::ConsoleCapture console;
  service.setReply("GET", "/zelk.json", FakeReply::text("garbage"));
  EXPECT_EQ(outcomeOf(config->initialize()), kInitFailed + "配置文件解密失败，拒绝使用未验证内容");
  const QStringList lines = console.linesStartingWith("[ApiConfig] ");
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines[0], "[ApiConfig] 配置节点加载失败 url=" + service.configUrl() +
                          " error=配置文件解密失败，拒绝使用未验证内容");
  EXPECT_EQ(lines[1], "[ApiConfig] 网络服务初始化最终失败: 配置文件解密失败，拒绝使用未验证内容");
  const QString keyHex = QString::fromLatin1(service.settings().configAesKey.toHex());
  EXPECT_FALSE(console.anyLineContains(keyHex));
}

TEST_F(ApiConfigTest, RequireHttpsAndFallback) {
  struct Case {
    QString address;
    bool accepted;
  };
  const Case cases[] = {
      {"http://127.0.0.1:8/x", true},      {" https://example.test/ ", true},
      {"HTTP://EXAMPLE.TEST", true},       {"ftp://example.test/", false},
      {"http://u:p@example.test/", false}, {"http:///path", false},
      {"example.test/path", false},        {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address.toStdString());
    if (c.accepted) {
      EXPECT_NO_THROW(ApiConfig::requireHttps(c.address));
    } else {
      try {
        ApiConfig::requireHttps(c.address);
        ADD_FAILURE() << "accepted";
      } catch (const platform::FormatError& error) {
        EXPECT_EQ(std::string(error.what()), "地址必须使用 HTTP 或 HTTPS");
      }
    }
  }
  EXPECT_EQ(config->fallbackUrl(), service.url("/zelkpc404.php"));
  ApiConfig::Sources bad = sources();
  bad.fallbackUrl = "file:///zelkpc404.php";
  EXPECT_THROW(ApiConfig(bad).fallbackUrl(), platform::FormatError);
  EXPECT_EQ(ApiConfig::globalNotificationReadPath("7"), "/api/notifications/7/read");
  EXPECT_EQ(ApiConfig::userNotificationReadPath("7"), "/api/user/notifications/7/read");
  // An id is one path segment whatever it holds.
  EXPECT_EQ(ApiConfig::userNotificationReadPath("../a/b?c#d%e f"),
            "/api/user/notifications/..%2Fa%2Fb%3Fc%23d%25e%20f/read");
  EXPECT_EQ(ApiConfig::globalNotificationReadPath(".."), "/api/notifications/%2E%2E/read");
}

TEST_F(ApiConfigTest, DestroyedWhileInitialisingIsSafe) {
  service.setReply("GET", "/zelk.json",
                   FakeReply::text(service.encryptedConfigDocument()).withDelay(100ms));
  auto running = config->initialize();
  config.reset();
  EXPECT_EQ(outcomeOf(std::move(running)), "ok");
}

}  // namespace
}  // namespace vorn
