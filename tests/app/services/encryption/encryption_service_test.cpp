#include "app/services/encryption/encryption_service.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <memory>
#include <vector>

#include "app/console_capture.h"
#include "app/crypto/key_mismatch_exception.h"
#include "app/crypto/native_crypto.h"
#include "app/qstring_printer.h"
#include "platform/async/delay.h"
#include "platform/core/errors.h"
#include "platform/http/http_client.h"
#include "platform/http/http_error.h"
#include "support/fake_service.h"
#include "support/key_exchange_peer.h"
#include "support/task_outcome.h"

namespace vorn {
namespace {

using namespace std::chrono_literals;
using Json = vorn::Json;
using testing::FakeReply;
using testing::FakeService;
using testing::KeyExchangePeer;

const QString kDevice = QStringLiteral("device-1");

using testing::outcomeOf;

FakeReply code(int value, const QString& message = QStringLiteral("refused"), int status = 200) {
  return KeyExchangePeer::codeReply(value, message, status);
}

// The main window's service wired to a fake service.
class EncryptionServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(service.listen());
    client.options().baseUrl = service.baseUrl();
  }

  std::unique_ptr<EncryptionService> makeService(NativeCrypto& keys) {
    EncryptionService::Dependencies dependencies;
    dependencies.client = &client;
    dependencies.deviceId = [this]() -> QCoro::Task<QString> {
      ++deviceIdCalls;
      co_return kDevice;
    };
    dependencies.delay = [this](std::chrono::milliseconds wait) -> QCoro::Task<void> {
      waits.push_back(wait.count());
      co_return;
    };
    return std::make_unique<EncryptionService>(keys, std::move(dependencies));
  }

  NativeCrypto newCrypto() const {
    return NativeCrypto(QString::fromUtf8(service.settings().rsaPublicKeyPem),
                        QString::fromUtf8(service.settings().challengeKey));
  }

  qsizetype exchanges() const { return service.requestsTo(KeyExchangePeer::exchangePath()).size(); }
  qsizetype challenges() const {
    return service.requestsTo(KeyExchangePeer::challengePath()).size();
  }

  // The session the service issued last, as the client should hold it.
  SessionKeySnapshot issuedKeys() const {
    const auto session = peer.latestSessionFor(kDevice);
    if (!session) return {};
    return {QString::fromLatin1(session->aesKey.toBase64()),
            QString::fromLatin1(session->hmacKey.toBase64())};
  }

  FakeService service;
  KeyExchangePeer peer{service};
  platform::HttpClient client;
  NativeCrypto crypto = newCrypto();
  std::unique_ptr<EncryptionService> encryption = makeService(crypto);
  std::vector<qint64> waits;
  int deviceIdCalls = 0;
};

TEST_F(EncryptionServiceTest, ExchangesWithAnAnsweredChallenge) {
  peer.setRequireChallenge(true);
  ASSERT_EQ(outcomeOf(encryption->ensureValidKeys()), "ok");
  EXPECT_TRUE(crypto.hasValidSession());
  EXPECT_EQ(crypto.getSessionKeySnapshot(), issuedKeys());
  EXPECT_EQ(crypto.getSessionExpiresAt(), peer.latestSessionFor(kDevice)->expiresAtMs);

  ASSERT_EQ(challenges(), 1);
  const auto challengeRequest = service.requestsTo(KeyExchangePeer::challengePath()).first();
  EXPECT_EQ(challengeRequest.method, "GET");
  EXPECT_EQ(challengeRequest.header("X-Device-Id"), kDevice.toUtf8());
  ASSERT_EQ(exchanges(), 1);
  const auto exchangeRequest = service.requestsTo(KeyExchangePeer::exchangePath()).first();
  EXPECT_EQ(exchangeRequest.method, "POST");
  const Json body = Json::parse(exchangeRequest.body.toStdString());
  ASSERT_EQ(body.size(), 1);
  EXPECT_TRUE(body["data"].is_string());
  ASSERT_EQ(peer.openedPayloads().size(), 1);
  EXPECT_EQ(peer.openedPayloads().first()["challenge"],
            peer.issuedChallenges().first().toStdString());
  EXPECT_TRUE(waits.empty());

  // Valid keys: nothing more is sent.
  ASSERT_EQ(outcomeOf(encryption->ensureValidKeys()), "ok");
  EXPECT_EQ(exchanges(), 1);
  EXPECT_EQ(deviceIdCalls, 1);
}

TEST_F(EncryptionServiceTest, WithoutAChallengeThePayloadCarriesEmptyTexts) {
  const FakeReply noChallenge[] = {
      FakeReply::text("busy", 503),
      code(5001, "captcha off"),
      FakeReply::json({{"code", 0}, {"msg", "ok"}}),                   // no data
      FakeReply::json({{"code", 0}, {"data", {{"id", 42}}}}),          // id not a text
      FakeReply::json({{"code", 0}, {"data", {{"image", "x"}}}}),      // no id
      FakeReply::json({{"code", 0}, {"data", {{"id", "c-1"}}}}, 201),  // not 200
      FakeReply::text("not json"),
  };
  for (const FakeReply& reply : noChallenge) {
    SCOPED_TRACE(reply.body.toStdString() + " " + std::to_string(reply.status));
    crypto.clearSession();
    peer.queueChallengeReply(reply);
    const auto before = peer.openedPayloads().size();
    ASSERT_EQ(outcomeOf(encryption->ensureValidKeys()), "ok");
    ASSERT_EQ(peer.openedPayloads().size(), before + 1);
    const Json payload = peer.openedPayloads().last();
    EXPECT_EQ(payload["challenge"], "");
    EXPECT_EQ(payload["challenge_response"], "");
    EXPECT_EQ(payload["device_id"], kDevice.toStdString());
  }
  EXPECT_TRUE(waits.empty());
}

TEST_F(EncryptionServiceTest, ExchangeRulesByReply) {
  struct Case {
    const char* name;
    std::vector<FakeReply> exchangeReplies;   // before the service's own answers
    std::vector<FakeReply> challengeReplies;  // before the service's own challenges
    bool requireChallenge;
    std::string outcome;
    std::vector<qint64> waits;
    qsizetype posts;
    qsizetype challengeFetches;
  };
  const FakeReply unavailable = FakeReply::text("", 503);
  const std::vector<Case> cases = {
      {"4007 once: a new challenge, same attempt", {code(4007)}, {}, true, "ok", {}, 2, 2},
      {"4007 always",
       {code(4007), code(4007), code(4007), code(4007)},
       {},
       true,
       "E008",
       {500, 1000},
       4,
       2},
      {"4007 and no new challenge, then success",
       {code(4007)},
       {unavailable, unavailable},
       false,
       "ok",
       {500},
       2,
       2},
      {"4007 on the last attempt without a new challenge",
       {FakeReply::text("", 503), FakeReply::text("", 503), code(4007)},
       {unavailable, unavailable},
       false,
       "E007",
       {500, 1000},
       3,
       2},
      {"4007 with another HTTP status", {code(4007, "again", 400)}, {}, true, "ok", {}, 2, 2},
      {"4006", {code(4006, "mismatch", 400)}, {}, true, "KeyMismatchException: E006", {}, 1, 1},
      {"4006 after a failure",
       {FakeReply::text("", 500), code(4006)},
       {},
       true,
       "KeyMismatchException: E006",
       {500},
       2,
       1},
      {"500 then 200", {FakeReply::text("", 500)}, {}, true, "ok", {500}, 2, 1},
      {"404 three times",
       {FakeReply::text("", 404), FakeReply::text("", 404), FakeReply::text("", 404)},
       {},
       true,
       "E009: 404",
       {500, 1000},
       3,
       1},
      {"200 with code 4001", {code(4001, "设备受限")}, {}, true, "E010: 设备受限", {}, 1, 1},
      {"200 with code 0 and no data",
       {FakeReply::json({{"code", 0}, {"msg", "空"}})},
       {},
       true,
       "E010: 空",
       {},
       1,
       1},
      {"200 with no msg", {FakeReply::json({{"code", 9}})}, {}, true, "E010: ", {}, 1, 1},
      {"200 with a body that is not JSON",
       {FakeReply::text("hello")},
       {},
       true,
       "E010: ",
       {},
       1,
       1},
      {"200 with data that is not a text",
       {FakeReply::json({{"code", 0}, {"data", {{"k", 1}}}})},
       {},
       true,
       "E011",
       {},
       1,
       1},
      {"200 with a too short answer",
       {FakeReply::json({{"code", 0}, {"data", "AAAA"}})},
       {},
       true,
       "E011",
       {},
       1,
       1},
      {"code as a text",
       {FakeReply::json({{"code", "4006"}})},
       {},
       true,
       "KeyMismatchException: E006",
       {},
       1,
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    crypto.clearSession();
    service.clearRequests();
    waits.clear();
    for (const FakeReply& reply : c.exchangeReplies) peer.queueExchangeReply(reply);
    for (const FakeReply& reply : c.challengeReplies) peer.queueChallengeReply(reply);
    peer.setRequireChallenge(c.requireChallenge);
    EXPECT_EQ(outcomeOf(encryption->ensureValidKeys()), c.outcome);
    EXPECT_EQ(crypto.hasValidSession(), c.outcome == "ok");
    EXPECT_EQ(waits, c.waits);
    EXPECT_EQ(exchanges(), c.posts);
    EXPECT_EQ(challenges(), c.challengeFetches);
  }
}

TEST_F(EncryptionServiceTest, KeyMismatchKeepsItsType) {
  peer.queueExchangeReply(code(4006));
  testing::expectFailure<KeyMismatchException>(encryption->ensureValidKeys(),
                                               "KeyMismatchException: E006");
}

TEST_F(EncryptionServiceTest, ServerErrorsOnEveryAttemptFailWithTheClientsError) {
  for (int i = 0; i < 3; ++i) peer.queueExchangeReply(FakeReply::text("down", 503));
  const auto outcome = testing::waitForOutcome(encryption->ensureValidKeys());
  ASSERT_TRUE(outcome.error);
  try {
    std::rethrow_exception(outcome.error);
  } catch (const platform::HttpError& error) {
    EXPECT_EQ(error.kind(), platform::HttpError::Kind::badResponse);
    ASSERT_TRUE(error.response().has_value());
    EXPECT_EQ(error.response()->statusCode, 503);
  } catch (...) {
    ADD_FAILURE() << "not the client's error: " << platform::errorText(outcome.error).toStdString();
  }
  EXPECT_EQ(waits, (std::vector<qint64>{500, 1000}));
  EXPECT_EQ(exchanges(), 3);

  // The next call starts afresh and succeeds.
  EXPECT_EQ(outcomeOf(encryption->ensureValidKeys()), "ok");
}

TEST_F(EncryptionServiceTest, TransportFailuresAreRetriedLikeServerErrors) {
  QTcpServer probe;  // a port nobody listens on any more
  ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
  client.options().baseUrl = QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort());
  probe.close();
  const auto outcome = testing::waitForOutcome(encryption->ensureValidKeys());
  ASSERT_TRUE(outcome.error);
  try {
    std::rethrow_exception(outcome.error);
  } catch (const platform::HttpError& error) {
    EXPECT_EQ(error.kind(), platform::HttpError::Kind::connectionError);
  } catch (...) {
    ADD_FAILURE() << "not the client's error: " << platform::errorText(outcome.error).toStdString();
  }
  EXPECT_EQ(waits, (std::vector<qint64>{500, 1000}));
}

TEST_F(EncryptionServiceTest, TheWaitsBetweenAttemptsAreRealByDefault) {
  EncryptionService::Dependencies dependencies;
  dependencies.client = &client;
  dependencies.deviceId = []() -> QCoro::Task<QString> { co_return kDevice; };
  EncryptionService realWaits(crypto, std::move(dependencies));
  peer.queueExchangeReply(FakeReply::text("", 500));
  peer.queueExchangeReply(FakeReply::text("", 500));
  QElapsedTimer clock;
  clock.start();
  EXPECT_EQ(outcomeOf(realWaits.ensureValidKeys()), "ok");
  EXPECT_GE(clock.elapsed(), 1450);
}

TEST_F(EncryptionServiceTest, ExpiryInSecondsOrMillisecondsNamesTheSameInstant) {
  using Form = KeyExchangePeer::ExpiryForm;
  for (const Form form :
       {Form::seconds, Form::milliseconds, Form::secondsText, Form::millisecondsText}) {
    SCOPED_TRACE(static_cast<int>(form));
    crypto.clearSession();
    peer.setExpiryForm(form);
    ASSERT_EQ(outcomeOf(encryption->ensureValidKeys()), "ok");
    EXPECT_EQ(crypto.getSessionExpiresAt(), *peer.latestSessionFor(kDevice)->expiresAtMs);
  }
}

TEST_F(EncryptionServiceTest, AnAnswerWithoutExpiryNeverExpiresButCannotBeCopied) {
  peer.setExpiryForm(KeyExchangePeer::ExpiryForm::absent);
  ASSERT_EQ(outcomeOf(encryption->ensureValidKeys()), "ok");
  EXPECT_TRUE(crypto.hasValidSession());
  EXPECT_EQ(outcomeOf(encryption->currentSessionForPlayer()), "加密会话已过期");
}

TEST_F(EncryptionServiceTest, AnExpiryWithinThirtySecondsGivesNoSessionToCopy) {
  peer.setSessionLifetime(20s);
  EXPECT_EQ(outcomeOf(encryption->currentSessionForPlayer()), "E004: 没有有效会话密钥");
  EXPECT_EQ(exchanges(), 1);
}

TEST_F(EncryptionServiceTest, AShortKeyFailsTheExchangeAndDropsTheEarlierSession) {
  ASSERT_EQ(outcomeOf(encryption->ensureValidKeys()), "ok");
  peer.setAnswerEditor(
      [](Json& answer) { answer["aes_key"] = QByteArray(16, 'k').toBase64().toStdString(); });
  EXPECT_EQ(outcomeOf(encryption->performKeyExchange()), "E011");
  EXPECT_FALSE(crypto.hasValidSession());
}

TEST_F(EncryptionServiceTest, ConcurrentCallersShareOneExchange) {
  peer.setRequireChallenge(true);
  auto first = encryption->ensureValidKeys();
  auto second = encryption->ensureValidKeys();
  auto third = encryption->performKeyExchange();
  EXPECT_EQ(outcomeOf(std::move(first)), "ok");
  EXPECT_EQ(outcomeOf(std::move(second)), "ok");
  EXPECT_EQ(outcomeOf(std::move(third)), "ok");
  EXPECT_EQ(exchanges(), 1);
  EXPECT_EQ(challenges(), 1);

  // A failure is shared too, and then forgotten.
  encryption->clearKeys();
  EXPECT_FALSE(crypto.hasValidSession());
  peer.queueExchangeReply(code(4006));
  auto failingA = encryption->ensureValidKeys();
  auto failingB = encryption->ensureValidKeys();
  EXPECT_EQ(outcomeOf(std::move(failingA)), "KeyMismatchException: E006");
  EXPECT_EQ(outcomeOf(std::move(failingB)), "KeyMismatchException: E006");
  EXPECT_EQ(exchanges(), 2);
  EXPECT_EQ(outcomeOf(encryption->ensureValidKeys()), "ok");
  EXPECT_EQ(exchanges(), 3);
}

TEST_F(EncryptionServiceTest, AnUnusablePublicKeyFailsTheExchange) {
  NativeCrypto broken(QStringLiteral("-----BEGIN PUBLIC KEY-----\n!!\n-----END PUBLIC KEY-----"),
                      QString::fromUtf8(service.settings().challengeKey));
  auto brokenService = makeService(broken);
  EXPECT_EQ(outcomeOf(brokenService->ensureValidKeys()), "E010: RSA 公钥编码无效");
  EXPECT_EQ(exchanges(), 0);
}

TEST_F(EncryptionServiceTest, NoKeyReachesTheConsole) {
  testing::ConsoleCapture console;
  ASSERT_EQ(outcomeOf(encryption->ensureValidKeys()), "ok");
  peer.queueExchangeReply(
      FakeReply::json({{"code", 0}, {"data", "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"}}));
  EXPECT_EQ(outcomeOf(encryption->performKeyExchange()), "E011");
  EXPECT_EQ(console.linesStartingWith("[NativeCrypto] ").size(), 1);
  for (const auto& session : peer.sessions()) {
    EXPECT_FALSE(console.anyLineContains(QString::fromLatin1(session.aesKey.toBase64())));
    EXPECT_FALSE(console.anyLineContains(QString::fromLatin1(session.hmacKey.toBase64())));
  }
}

TEST_F(EncryptionServiceTest, DestroyedWhileExchangingIsSafe) {
  peer.queueChallengeReply(FakeReply::text("", 500).withDelay(100ms));
  auto running = encryption->ensureValidKeys();
  encryption.reset();
  EXPECT_NE(outcomeOf(std::move(running)), "ok");
  EXPECT_EQ(exchanges(), 0) << "a request went out after the service was gone";
}

// The player window's instance copies the main window's session.
class PlayerCopyTest : public EncryptionServiceTest {
 protected:
  using MainSession = EncryptionService::MainSessionSource;

  std::unique_ptr<EncryptionService> makePlayer(MainSession mainSession) {
    EncryptionService::Dependencies dependencies;
    dependencies.mainSession = [this, mainSession](Json arguments) -> QCoro::Task<Json> {
      ++copyCalls;
      copyArguments.push_back(arguments);
      return mainSession(std::move(arguments));
    };
    auto player = std::make_unique<EncryptionService>(playerCrypto, std::move(dependencies));
    player->setPlayerWindowMode(true);
    return player;
  }

  static MainSession answer(Json value) {
    return [value](Json) -> QCoro::Task<Json> { co_return value; };
  }

  // The main window's service behind the channel, which answers on a later
  // turn of the event loop.
  MainSession mainWindow() {
    return [this](Json arguments) -> QCoro::Task<Json> {
      co_await platform::delay(5ms);
      co_return co_await encryption->currentSessionForPlayer(std::move(arguments));
    };
  }

  NativeCrypto playerCrypto = newCrypto();
  int copyCalls = 0;
  std::vector<Json> copyArguments;
};

TEST_F(PlayerCopyTest, CopiesTheMainWindowsSessionEveryTime) {
  auto player = makePlayer(mainWindow());
  EXPECT_TRUE(player->playerWindowMode());
  EXPECT_FALSE(encryption->playerWindowMode());
  ASSERT_EQ(outcomeOf(player->ensureValidKeys()), "ok");
  EXPECT_EQ(playerCrypto.getSessionKeySnapshot(), crypto.getSessionKeySnapshot());
  EXPECT_EQ(playerCrypto.getSessionExpiresAt(), crypto.getSessionExpiresAt());
  EXPECT_EQ(exchanges(), 1);  // only the main window exchanged
  EXPECT_EQ(copyCalls, 1);

  // Always a fresh copy, which follows the main window's new session.
  encryption->clearKeys();
  ASSERT_EQ(outcomeOf(player->ensureValidKeys()), "ok");
  EXPECT_EQ(copyCalls, 2);
  EXPECT_EQ(exchanges(), 2);
  EXPECT_EQ(playerCrypto.getSessionKeySnapshot(), issuedKeys());
}

TEST_F(PlayerCopyTest, TwoRequestsAtOnceMakeOneCopyCall) {
  auto player = makePlayer([this](Json) -> QCoro::Task<Json> {
    co_await platform::delay(50ms);
    co_return co_await encryption->currentSessionForPlayer();
  });
  auto first = player->ensureValidKeys();
  auto second = player->ensureValidKeys();
  EXPECT_EQ(outcomeOf(std::move(first)), "ok");
  EXPECT_EQ(outcomeOf(std::move(second)), "ok");
  EXPECT_EQ(copyCalls, 1);
}

TEST_F(PlayerCopyTest, RenewalAsksTheMainWindowToExchangeAgain) {
  auto player = makePlayer(mainWindow());
  ASSERT_EQ(outcomeOf(player->ensureValidKeys()), "ok");
  EXPECT_TRUE(copyArguments.back().is_null()) << "a plain copy asks for no renewal";
  const SessionKeySnapshot stale = playerCrypto.getSessionKeySnapshot();
  ASSERT_EQ(exchanges(), 1);

  // The service lost the keys both windows hold: the player window's renewal
  // makes the main window exchange, and both end up with the new keys.
  player->clearKeys();
  ASSERT_EQ(outcomeOf(player->performKeyExchange()), "ok");
  EXPECT_EQ(exchanges(), 2);
  EXPECT_EQ(copyArguments.back(),
            EncryptionService::renewalArguments(EncryptionService::keyFingerprint(stale.aesKey)));
  EXPECT_NE(playerCrypto.getSessionKeySnapshot(), stale);
  EXPECT_EQ(playerCrypto.getSessionKeySnapshot(), issuedKeys());
  EXPECT_EQ(crypto.getSessionKeySnapshot(), issuedKeys());

  // Renewals at once share one call; a main window that renewed since the
  // copy answers with its keys without exchanging again.
  const SessionKeySnapshot copied = playerCrypto.getSessionKeySnapshot();
  encryption->clearKeys();
  ASSERT_EQ(outcomeOf(encryption->ensureValidKeys()), "ok");
  ASSERT_EQ(exchanges(), 3);
  const int callsBefore = copyCalls;
  player->clearKeys();
  auto first = player->performKeyExchange();
  auto second = player->performKeyExchange();
  EXPECT_EQ(outcomeOf(std::move(first)), "ok");
  EXPECT_EQ(outcomeOf(std::move(second)), "ok");
  EXPECT_EQ(copyCalls - callsBefore, 1);
  EXPECT_EQ(exchanges(), 3);
  EXPECT_NE(playerCrypto.getSessionKeySnapshot(), copied);
  EXPECT_EQ(playerCrypto.getSessionKeySnapshot(), issuedKeys());

  // A renewal joins a copy under way, and asks for its own only when that
  // copy brought the stale keys back.
  auto copying = player->ensureValidKeys();
  auto renewing = player->performKeyExchange();
  EXPECT_EQ(outcomeOf(std::move(copying)), "ok");
  EXPECT_EQ(outcomeOf(std::move(renewing)), "ok");
  EXPECT_EQ(exchanges(), 4);
  ASSERT_GE(copyArguments.size(), 2u);
  EXPECT_TRUE(copyArguments[copyArguments.size() - 2].is_null());
  EXPECT_TRUE(copyArguments.back().is_object());
  EXPECT_EQ(playerCrypto.getSessionKeySnapshot(), issuedKeys());
}

TEST_F(PlayerCopyTest, FailuresOfTheCopyLeaveThePreviousCopy) {
  const qint64 expiresAt = QDateTime::currentMSecsSinceEpoch() + 3'600'000;
  const std::string aes = QByteArray(32, 'a').toBase64().toStdString();
  const std::string hmac = QByteArray(32, 'h').toBase64().toStdString();
  auto player = makePlayer(answer({{"aesKey", aes}, {"hmacKey", hmac}, {"expiresAt", expiresAt}}));
  ASSERT_EQ(outcomeOf(player->ensureValidKeys()), "ok");
  const SessionKeySnapshot previous = playerCrypto.getSessionKeySnapshot();

  struct Case {
    const char* name;
    MainSession source;
    std::string outcome;
  };
  const std::string shortKey = QByteArray(16, 'a').toBase64().toStdString();
  const Case cases[] = {
      {"main window gone",
       [](Json) -> QCoro::Task<Json> {
         throw platform::StateError(QStringLiteral("主窗口不可用，无法获取加密会话"));
         co_return Json();
       },
       "主窗口不可用，无法获取加密会话"},
      {"not a map", answer(Json::array()), "主窗口加密会话无效"},
      {"no AES key", answer({{"hmacKey", hmac}, {"expiresAt", expiresAt}}), "主窗口加密会话无效"},
      {"key not a text", answer({{"aesKey", 1}, {"hmacKey", hmac}, {"expiresAt", expiresAt}}),
       "主窗口加密会话无效"},
      {"expiry as text",
       answer({{"aesKey", aes}, {"hmacKey", hmac}, {"expiresAt", std::to_string(expiresAt)}}),
       "主窗口加密会话无效"},
      {"expiry as real", answer({{"aesKey", aes}, {"hmacKey", hmac}, {"expiresAt", 1.5e12}}),
       "主窗口加密会话无效"},
      {"expiry out of range",
       answer({{"aesKey", aes}, {"hmacKey", hmac}, {"expiresAt", 9'000'000'000'000'000LL}}),
       "主窗口加密会话无效"},
      {"short key", answer({{"aesKey", shortKey}, {"hmacKey", hmac}, {"expiresAt", expiresAt}}),
       "加密会话密钥长度无效"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto failing = makePlayer(c.source);
    EXPECT_EQ(outcomeOf(failing->ensureValidKeys()), c.outcome);
    EXPECT_EQ(playerCrypto.getSessionKeySnapshot(), previous);
  }
  // A player window without any way to the main window.
  EncryptionService unwired(playerCrypto, {});
  unwired.setPlayerWindowMode(true);
  EXPECT_EQ(outcomeOf(unwired.ensureValidKeys()), "主窗口不可用，无法获取加密会话");
}

}  // namespace
}  // namespace vorn
