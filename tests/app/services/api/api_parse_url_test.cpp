// Play-URL resolution through the window's sealed API client: the result,
// the ticket redemption, the one more try on a busy code, the failure values,
// the sharing of concurrent calls and what the console and the log show.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTest>

#include "app/console_capture.h"
#include "app/services/api/api_service.h"
#include "app/services/api/api_test_support.h"
#include "app/services/api/video_parse_exception.h"
#include "support/catalogue/account_store.h"
#include "support/catalogue/catalogue_router.h"
#include "support/catalogue/service_catalogue.h"

namespace vorn {
namespace {

using namespace std::chrono_literals;
using Json = vorn::Json;
using testing::FakeReply;
using testing::RecordedRequest;

const QString kParse = QStringLiteral("/api/videos/parse-url");
const QString kRedeem = QStringLiteral("/api/videos/redeem-ticket");
const QString kEpisode = QStringLiteral("https://media.example/play/77/ep-3");
const QString kStream = QStringLiteral("https://cdn.example/stream/77-3.m3u8?sig=abc");

const QString kSessionExpired = QStringLiteral("登录状态已失效，请重新登录");
const QString kNotPermitted = QStringLiteral("当前账号无权播放该视频");
const QString kServiceFailed = QStringLiteral("解析服务暂时失败，请稍后重试");
const QString kNoReply = QStringLiteral("解析请求未完成，请检查网络后重试");
const QString kParseFailed = QStringLiteral("视频解析失败，请稍后重试");

Json parsedData(Json extra = Json::object()) {
  Json data{{"parsed", true}, {"parsed_url", kStream.toStdString()}};
  for (const auto& [key, value] : extra.items()) data[key] = value;
  return data;
}

Json bodyOf(const RecordedRequest& request) {
  return Json::parse(request.body.toStdString(), nullptr, false);
}

// A resolution's outcome: the result, or the failure's message and retry flag.
struct Resolved {
  std::optional<Json> result;
  std::exception_ptr error;
  std::optional<QString> message;  // set for a VideoParseException
  bool retryable = false;

  std::string errorText() const { return platform::errorText(error).toStdString(); }
};

Resolved resolutionOf(QCoro::Task<Json> task) {
  auto finished = testing::waitForOutcome(std::move(task));
  Resolved resolved{std::move(finished.value), finished.error, std::nullopt, false};
  if (resolved.error) {
    try {
      std::rethrow_exception(resolved.error);
    } catch (const VideoParseException& failure) {
      resolved.message = failure.message();
      resolved.retryable = failure.retryable();
    } catch (...) {
    }
  }
  return resolved;
}

class ApiParseUrlTest : public testing::ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    setRequestSettings(0, 1);
    init(*main);
    main->api->onUnauthorized().set([] { return platform::delay(1ms); });
  }

  Resolved resolve(const QString& url = kEpisode,
                   std::optional<QString> sourceCode = QStringLiteral("lz")) {
    return resolutionOf(main->api->parseVideoUrl(url, std::move(sourceCode)));
  }

  void serveParse(FakeReply reply) { sealed.setReply("POST", kParse, reply); }

  QList<RecordedRequest> parses() const { return sealed.innerRequestsTo(kParse); }
  QList<RecordedRequest> redemptions() const { return sealed.innerRequestsTo(kRedeem); }

  QStringList warnings() {
    return testing::linesWith(windows.logLines(), QStringLiteral("视频解析请求失败"));
  }
};

TEST_F(ApiParseUrlTest, ResolvesFromTheParseReplyOrTheRedeemedTicket) {
  const Json headers{{"Referer", "https://media.example/"}, {"X-Token", "t1"}};
  const struct {
    const char* name;
    Json parseData;
    std::optional<Json> redeemData;  // none: no redemption expected
    Json expected;
  } cases[] = {
      {"plain", parsedData(), std::nullopt, Json{{"url", kStream.toStdString()}, {"referer", ""}}},
      {"with headers", parsedData({{"headers", headers}}), std::nullopt,
       Json{{"url", kStream.toStdString()}, {"referer", ""}, {"headers", headers}}},
      {"headers that are no map are left out", parsedData({{"headers", "Referer: x"}}),
       std::nullopt, Json{{"url", kStream.toStdString()}, {"referer", ""}}},
      {"empty ticket is no ticket", parsedData({{"ticket", ""}}), std::nullopt,
       Json{{"url", kStream.toStdString()}, {"referer", ""}}},
      {"ticket: the redeemed data replaces the first",
       Json{{"parsed", true}, {"ticket", "tk-1"}, {"parsed_url", "https://ignored/"}},
       parsedData({{"headers", headers}}),
       Json{{"url", kStream.toStdString()}, {"referer", ""}, {"headers", headers}}},
      {"numeric ticket is read as text", Json{{"parsed", true}, {"ticket", 918}}, parsedData(),
       Json{{"url", kStream.toStdString()}, {"referer", ""}}},
  };
  for (const auto& entry : cases) {
    SCOPED_TRACE(entry.name);
    serveParse(FakeReply::json(testing::ok(entry.parseData)));
    sealed.setReply("POST", kRedeem,
                    FakeReply::json(testing::ok(entry.redeemData.value_or(Json()))));
    const qsizetype parsesBefore = parses().size();
    const qsizetype redemptionsBefore = redemptions().size();

    const Resolved resolved = resolve();
    ASSERT_TRUE(resolved.result) << resolved.errorText();
    EXPECT_EQ(resolved.result->dump(), entry.expected.dump());

    ASSERT_EQ(parses().size(), parsesBefore + 1);
    const RecordedRequest parse = parses().last();
    EXPECT_EQ(parse.method, "POST");
    EXPECT_EQ(bodyOf(parse).dump(),
              Json({{"url", kEpisode.toStdString()}, {"source_code", "lz"}}).dump());
    ASSERT_EQ(redemptions().size(), redemptionsBefore + (entry.redeemData ? 1 : 0));
    if (entry.redeemData) {
      const Json ticket = entry.parseData["ticket"];
      const std::string expected = ticket.is_string() ? ticket.get<std::string>() : ticket.dump();
      EXPECT_EQ(bodyOf(redemptions().last()).dump(), Json({{"ticket", expected}}).dump());
    }
  }

  // An absent source code is sent as null.
  serveParse(FakeReply::json(testing::ok(parsedData())));
  ASSERT_TRUE(resolve(kEpisode, std::nullopt).result);
  EXPECT_EQ(bodyOf(parses().last())["source_code"], nullptr);
}

TEST_F(ApiParseUrlTest, EveryFailureBecomesOneOfTheFiveValues) {
  const struct {
    const char* name;
    FakeReply parse;
    std::optional<FakeReply> redeem;
    QString message;
    bool retryable;
    Json httpStatus;
    Json businessCode;
  } cases[] = {
      {"status 401", FakeReply::json({{"code", 401}, {"msg", "登录"}}, 401), std::nullopt,
       kSessionExpired, false, 401, 401},
      {"200 with code 401", FakeReply::json({{"code", 401}, {"msg", "x"}}), std::nullopt,
       kSessionExpired, false, 200, 401},
      {"status 403", FakeReply::json({{"code", 1}}, 403), std::nullopt, kNotPermitted, false, 403,
       1},
      {"200 with code 403", FakeReply::json({{"code", 403}}), std::nullopt, kNotPermitted, false,
       200, 403},
      {"200 with code \"403\" as text", FakeReply::json({{"code", "403"}}), std::nullopt,
       kNotPermitted, false, 200, 403},
      {"404 with code 403 is no refusal", FakeReply::json({{"code", 403}}, 404), std::nullopt,
       kParseFailed, false, 404, 403},
      {"status 502", FakeReply::json({{"code", 502}}, 502), std::nullopt, kServiceFailed, true, 502,
       502},
      {"status 500 without a body", FakeReply::empty(500), std::nullopt, kServiceFailed, true, 500,
       nullptr},
      {"parsed false", FakeReply::json(testing::ok({{"parsed", false}, {"parsed_url", "u"}})),
       std::nullopt, kParseFailed, false, 200, 0},
      {"parsed as text", FakeReply::json(testing::ok({{"parsed", "true"}, {"parsed_url", "u"}})),
       std::nullopt, kParseFailed, false, 200, 0},
      {"empty parsed_url", FakeReply::json(testing::ok({{"parsed", true}, {"parsed_url", ""}})),
       std::nullopt, kParseFailed, false, 200, 0},
      {"parsed_url no text", FakeReply::json(testing::ok({{"parsed", true}, {"parsed_url", 7}})),
       std::nullopt, kParseFailed, false, 200, 0},
      {"data no map", FakeReply::json({{"code", 0}, {"data", Json::array()}}), std::nullopt,
       kParseFailed, false, 200, 0},
      {"code 0 as text", FakeReply::json({{"code", "0"}, {"data", parsedData()}}), std::nullopt,
       kParseFailed, false, 200, 0},
      {"other code", FakeReply::json({{"code", 1001}, {"msg", "坏地址"}}), std::nullopt,
       kParseFailed, false, 200, 1001},
      {"body not JSON", FakeReply::text("<html>busy</html>"), std::nullopt, kParseFailed, false,
       200, nullptr},
      {"redeem with another code",
       FakeReply::json(testing::ok({{"parsed", true}, {"ticket", "tk"}})),
       FakeReply::json({{"code", 410}, {"msg", "播放凭证已失效"}}), kParseFailed, false, 200, 410},
      {"redeem data no map", FakeReply::json(testing::ok({{"parsed", true}, {"ticket", "tk"}})),
       FakeReply::json({{"code", 0}, {"data", "x"}}), kParseFailed, false, 200, 0},
      {"redeem 200/0 without parsed_url",
       FakeReply::json(testing::ok({{"parsed", true}, {"ticket", "tk"}})),
       FakeReply::json(testing::ok({{"parsed", true}})), kParseFailed, false, 200, 0},
      {"redeem 200 with code 403",
       FakeReply::json(testing::ok({{"parsed", true}, {"ticket", "tk"}})),
       FakeReply::json({{"code", 403}}), kNotPermitted, false, 200, 403},
      {"redeem 503", FakeReply::json(testing::ok({{"parsed", true}, {"ticket", "tk"}})),
       FakeReply::json({{"code", 503}}, 503), kServiceFailed, true, 503, 503},
  };
  for (const auto& entry : cases) {
    SCOPED_TRACE(entry.name);
    serveParse(entry.parse);
    sealed.setReply("POST", kRedeem, entry.redeem.value_or(FakeReply::json(testing::ok())));
    const qsizetype warningsBefore = warnings().size();
    const qsizetype parsesBefore = parses().size();

    const Resolved resolved = resolve();
    ASSERT_TRUE(resolved.message) << "not a VideoParseException: " << resolved.errorText();
    EXPECT_EQ(*resolved.message, entry.message);
    EXPECT_EQ(resolved.errorText(), entry.message.toStdString());
    EXPECT_EQ(resolved.retryable, entry.retryable);
    EXPECT_EQ(parses().size(), parsesBefore + 1) << "never sent again";

    const QStringList lines = warnings();
    ASSERT_EQ(lines.size(), warningsBefore + 1);
    const Json fields = testing::fieldsOf(lines.last());
    EXPECT_TRUE(lines.last().contains(QStringLiteral("[WARN]")));
    EXPECT_EQ(fields["httpStatus"], entry.httpStatus);
    EXPECT_EQ(fields["businessCode"], entry.businessCode);
    EXPECT_EQ(fields["sourceCode"], "lz");
    EXPECT_TRUE(fields["urlHash"].is_string() && !fields["urlHash"].get<std::string>().empty());
    EXPECT_FALSE(lines.last().contains(kEpisode)) << "the address never appears";
  }
}

TEST_F(ApiParseUrlTest, BusyCodeGetsExactlyOneMoreTryAfter350Ms) {
  const struct {
    const char* name;
    Json firstCode;
    std::optional<FakeReply> second;  // none: no second try expected
    std::optional<QString> failure;   // none: resolved
  } cases[] = {
      {"4001 then a result", 4001, FakeReply::json(testing::ok(parsedData())), std::nullopt},
      {"4003 then a result", 4003, FakeReply::json(testing::ok(parsedData())), std::nullopt},
      {"\"4005\" as text then a result", "4005", FakeReply::json(testing::ok(parsedData())),
       std::nullopt},
      {"4003 twice: the second is not looked at again", 4003,
       FakeReply::json({{"code", 4003}, {"msg", "busy"}}), kParseFailed},
      {"4002 then 502", 4002, FakeReply::json({{"code", 1}}, 502), kServiceFailed},
      {"4000 is not busy", 4000, std::nullopt, kParseFailed},
      {"4006 is not busy", 4006, std::nullopt, kParseFailed},
  };
  for (const auto& entry : cases) {
    SCOPED_TRACE(entry.name);
    int tries = 0;
    sealed.setHandler("POST", kParse, [&](const RecordedRequest&) {
      ++tries;
      if (tries == 1) return FakeReply::json({{"code", entry.firstCode}, {"msg", "busy"}});
      return entry.second.value_or(FakeReply::json({{"code", 1}}));
    });
    main->waits.clear();

    const Resolved resolved = resolve();
    EXPECT_EQ(tries, entry.second ? 2 : 1);
    EXPECT_EQ(main->waits, entry.second ? std::vector<qint64>{350} : std::vector<qint64>{});
    if (entry.failure) {
      EXPECT_EQ(resolved.message, entry.failure);
    } else {
      ASSERT_TRUE(resolved.result) << resolved.errorText();
      EXPECT_EQ((*resolved.result)["url"], kStream.toStdString());
    }
  }
  const QList<RecordedRequest> sent = parses();
  EXPECT_EQ(bodyOf(sent[0]).dump(), bodyOf(sent[1]).dump()) << "the same request once more";
}

TEST_F(ApiParseUrlTest, ConcurrentCallsForTheSameStreamShareOneResolution) {
  init(*player);
  serveParse(FakeReply::json(testing::ok(parsedData())).withDelay(150ms));
  auto first = main->api->parseVideoUrl(kEpisode, QStringLiteral("lz"));
  auto second = main->api->parseVideoUrl(kEpisode, QStringLiteral("lz"));
  auto otherSource = main->api->parseVideoUrl(kEpisode, QStringLiteral("qy"));
  auto emptySource = main->api->parseVideoUrl(kEpisode, QString(""));
  auto noSource = main->api->parseVideoUrl(kEpisode, std::nullopt);
  auto noSourceAgain = main->api->parseVideoUrl(kEpisode, std::nullopt);
  auto otherWindow = player->api->parseVideoUrl(kEpisode, QStringLiteral("lz"));
  for (auto* task : {&first, &second, &otherSource, &emptySource, &noSource, &noSourceAgain}) {
    const Resolved resolved = resolutionOf(std::move(*task));
    ASSERT_TRUE(resolved.result) << resolved.errorText();
    EXPECT_EQ((*resolved.result)["url"], kStream.toStdString());
  }
  EXPECT_TRUE(resolutionOf(std::move(otherWindow)).result) << "each window resolves on its own";
  // lz, qy, "", none in the main window; lz in the player window.
  EXPECT_EQ(parses().size(), 5);

  // Once ended, the next call starts a new resolution.
  EXPECT_TRUE(resolve().result);
  EXPECT_EQ(parses().size(), 6);

  // A shared failure reaches every caller as the very same exception.
  serveParse(FakeReply::json({{"code", 403}}).withDelay(150ms));
  auto refusedFirst = main->api->parseVideoUrl(kEpisode, QStringLiteral("lz"));
  auto refusedSecond = main->api->parseVideoUrl(kEpisode, QStringLiteral("lz"));
  const Resolved a = resolutionOf(std::move(refusedFirst));
  const Resolved b = resolutionOf(std::move(refusedSecond));
  EXPECT_EQ(a.message, kNotPermitted);
  EXPECT_TRUE(a.error && a.error == b.error);
  EXPECT_EQ(parses().size(), 7);
  EXPECT_EQ(warnings().size(), 1) << "one failure, one line";
}

TEST_F(ApiParseUrlTest, OnlyTheParseRequestWaitsLongerThanTheClient) {
  // The client's own limits: 400 ms for each phase.
  service.configDocument()["api_config"]["request"]["timeout_ms"] = 400;
  main->api->reset();
  init(*main);
  ASSERT_EQ(main->client.options().receiveTimeout, 400ms);

  serveParse(FakeReply::json(testing::ok(parsedData())).withDelay(1200ms));
  const Resolved slowParse = resolve();
  ASSERT_TRUE(slowParse.result) << slowParse.errorText();

  serveParse(FakeReply::json(testing::ok({{"parsed", true}, {"ticket", "tk"}})));
  sealed.setReply("POST", kRedeem, FakeReply::json(testing::ok(parsedData())).withDelay(1200ms));
  const Resolved slowRedeem = resolve();
  EXPECT_EQ(slowRedeem.message, kNoReply);
  EXPECT_TRUE(slowRedeem.retryable);
  const Json fields = testing::fieldsOf(warnings().last());
  EXPECT_EQ(fields["httpStatus"], nullptr);
  EXPECT_EQ(fields["businessCode"], nullptr);
}

TEST_F(ApiParseUrlTest, NoConnectionIsRetryable) {
  // A window whose server goes away after the key exchange.
  auto doomed = std::make_unique<testing::FakeService>();
  ASSERT_TRUE(doomed->listen());
  doomed->configDocument()["api_config"]["request"]["max_retries"] = 0;
  auto doomedKeys = std::make_unique<testing::KeyExchangePeer>(*doomed);
  auto doomedSealed = std::make_unique<testing::SealedTransportPeer>(*doomed, *doomedKeys);
  doomedSealed->setReply("POST", kParse, FakeReply::json(testing::ok(parsedData())));
  BuildSettings::Values values = BuildSettings::compiledValues();
  values.configUrl = doomed->configUrl();
  const BuildSettings doomedSettings(values);
  testing::ApiTestWindow window(doomedSettings, windows.main, nullptr);
  init(window);
  ASSERT_TRUE(resolutionOf(window.api->parseVideoUrl(kEpisode, QStringLiteral("lz"))).result);

  doomedSealed.reset();
  doomedKeys.reset();
  doomed.reset();  // the port is closed now
  const Resolved resolved = resolutionOf(window.api->parseVideoUrl(kEpisode, QStringLiteral("lz")));
  ASSERT_TRUE(resolved.message) << resolved.errorText();
  EXPECT_EQ(*resolved.message, kNoReply);
  EXPECT_TRUE(resolved.retryable);
}

TEST_F(ApiParseUrlTest, ConsoleAndLogShowHashesButNeverTheAddress) {
  testing::ConsoleCapture console;
  serveParse(FakeReply::json(testing::ok(parsedData({{"headers", {{"Referer", "r"}}}}))));
  ASSERT_TRUE(resolve().result);
  serveParse(FakeReply::json(testing::ok(parsedData())));
  ASSERT_TRUE(resolve(kEpisode, std::nullopt).result);
  serveParse(FakeReply::json({{"code", 1}}));
  ASSERT_TRUE(resolve(QStringLiteral("https://media.example/play/other")).message);

  const QStringList starts = console.linesStartingWith(QStringLiteral("API: 解析视频URL"));
  ASSERT_EQ(starts.size(), 3);
  const QRegularExpression start(
      QStringLiteral("^API: 解析视频URL, sourceCode=(.*), urlKey=(\\S+)$"));
  const auto first = start.match(starts[0]);
  const auto second = start.match(starts[1]);
  const auto third = start.match(starts[2]);
  ASSERT_TRUE(first.hasMatch() && second.hasMatch() && third.hasMatch())
      << starts.join('\n').toStdString();
  EXPECT_EQ(first.captured(1), QStringLiteral("lz"));
  EXPECT_EQ(second.captured(1), QStringLiteral("null"));
  EXPECT_EQ(first.captured(2), second.captured(2)) << "the hash of one address is stable";
  EXPECT_NE(first.captured(2), third.captured(2));

  const QStringList successes = console.linesStartingWith(QStringLiteral("API: 解析成功"));
  ASSERT_EQ(successes.size(), 2);
  const QRegularExpression success(
      QStringLiteral("^API: 解析成功, urlKey=(\\S+), hasHeaders=(true|false)$"));
  EXPECT_EQ(success.match(successes[0]).captured(2), QStringLiteral("true"));
  EXPECT_EQ(success.match(successes[1]).captured(2), QStringLiteral("false"));
  EXPECT_NE(success.match(successes[0]).captured(1), first.captured(2))
      << "the resolved address has its own hash";

  const QStringList logged = warnings();
  ASSERT_EQ(logged.size(), 1);
  EXPECT_EQ(testing::fieldsOf(logged[0])["urlHash"], third.captured(2).toStdString());
  for (const QString& line : console.lines() + windows.logLines()) {
    EXPECT_FALSE(line.contains(QStringLiteral("media.example"))) << line.toStdString();
    EXPECT_FALSE(line.contains(QStringLiteral("cdn.example"))) << line.toStdString();
  }
}

TEST_F(ApiParseUrlTest, ServiceClosedDuringAResolution) {
  serveParse(FakeReply::json(testing::ok(parsedData())).withDelay(200ms));
  auto pending = main->api->parseVideoUrl(kEpisode, QStringLiteral("lz"));
  ASSERT_TRUE(QTest::qWaitFor([this] { return !parses().isEmpty(); }));
  main->api.reset();
  const Resolved resolved = resolutionOf(std::move(pending));
  EXPECT_FALSE(resolved.result);
  EXPECT_FALSE(resolved.message) << "not a failure of the resolution: " << resolved.errorText();
  EXPECT_TRUE(resolved.error);
}

TEST_F(ApiParseUrlTest, DemoCatalogueResolvesFreeAndTicketSources) {
  const auto catalogue = testing::ServiceCatalogue::demo(service.baseUrl());
  testing::CatalogueRouter router(*catalogue);
  sealed.setRouter([&router](const RecordedRequest& request) { return router.handle(request); });
  const QString base = service.baseUrl() + QStringLiteral("/play/1015/");

  const Resolved free =
      resolutionOf(main->api->parseVideoUrl(base + "lanzhou/1", QStringLiteral("lanzhou")));
  ASSERT_TRUE(free.result) << free.errorText();
  EXPECT_TRUE(QString::fromStdString((*free.result)["url"].get<std::string>())
                  .startsWith(service.baseUrl() + QStringLiteral("/media/")));
  EXPECT_EQ((*free.result)["referer"], "");

  const Resolved guest =
      resolutionOf(main->api->parseVideoUrl(base + "xinghe/2", QStringLiteral("xinghe")));
  EXPECT_EQ(guest.message, kNotPermitted);

  testing::Account* vip = catalogue->accounts().accountByName(QStringLiteral("vip"));
  ASSERT_NE(vip, nullptr);
  const testing::TokenPair tokens = catalogue->accounts().issueTokens(vip->id);
  testing::expectValue(windows.main.auth->saveTokens(tokens.accessToken, tokens.refreshToken));
  const Resolved ticketed =
      resolutionOf(main->api->parseVideoUrl(base + "xinghe/2", QStringLiteral("xinghe")));
  ASSERT_TRUE(ticketed.result) << ticketed.errorText();
  EXPECT_TRUE(
      QString::fromStdString((*ticketed.result)["url"].get<std::string>()).endsWith(".mp4"));
  EXPECT_EQ(redemptions().size(), 1);
}

TEST(VideoParseExceptionTest, ChoosesByStatusThenCodeInTheFixedOrder) {
  const struct {
    std::optional<int> status;
    std::optional<qint64> code;
    QString message;
    bool retryable;
  } cases[] = {
      {401, 4013, kSessionExpired, false},
      {200, 401, kSessionExpired, false},
      {403, std::nullopt, kNotPermitted, false},
      {200, 403, kNotPermitted, false},
      {500, 401, kServiceFailed, true},
      {4005, 0, kServiceFailed, true},
      {std::nullopt, std::nullopt, kNoReply, true},
      {201, 401, kParseFailed, false},
      {404, 403, kParseFailed, false},
      {200, std::nullopt, kParseFailed, false},
  };
  for (const auto& entry : cases) {
    SCOPED_TRACE(entry.status.value_or(-1));
    const VideoParseException chosen = VideoParseException::forReply(entry.status, entry.code);
    EXPECT_EQ(chosen.message(), entry.message);
    EXPECT_EQ(QString::fromUtf8(chosen.what()), entry.message);
    EXPECT_EQ(chosen.retryable(), entry.retryable);
    const platform::Error& asError = chosen;
    EXPECT_EQ(asError.message(), entry.message);
  }
}

}  // namespace
}  // namespace vorn
