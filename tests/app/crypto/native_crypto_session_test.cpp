// The session NativeCrypto keeps: validity, snapshots, the exchange payload
// and the answer, checked with the service's own cryptography.
#include <gtest/gtest.h>

#include <QDateTime>
#include <functional>
#include <optional>

#include "app/console_capture.h"
#include "app/crypto/failure_text.h"
#include "app/crypto/native_crypto.h"
#include "app/qstring_printer.h"
#include "platform/core/errors.h"
#include "support/service_crypto.h"
#include "support/service_settings.h"

namespace vorn {
namespace {

using Json = vorn::Json;
namespace sc = testing::service_crypto;

constexpr qint64 kNowMs = 1'700'000'000'000;  // ms since 1970

using testing::failureText;

class NativeCryptoSessionTest : public ::testing::Test {
 protected:
  NativeCrypto makeCrypto() {
    return NativeCrypto(QString::fromUtf8(settings.rsaPublicKeyPem),
                        QString::fromUtf8(settings.challengeKey), [this] { return now; });
  }

  // The service's answer: `answer` sealed under the temp key.
  static QString sealAnswer(const Json& answer, const QByteArray& tempKey) {
    return QString::fromLatin1(
        sc::aesGcmSeal(tempKey, QByteArray::fromStdString(answer.dump())).toBase64());
  }

  static Json answerWith(const QByteArray& aesKey, const QByteArray& hmacKey) {
    return {{"aes_key", aesKey.toBase64().toStdString()},
            {"hmac_key", hmacKey.toBase64().toStdString()},
            {"expires_at", kNowMs / 1000 + 3600}};
  }

  testing::ServiceSettings settings = testing::ServiceSettings::development();
  qint64 now = kNowMs;
  NativeCrypto crypto = makeCrypto();
  const QByteArray tempKey = sc::randomBytes(32);
  const QString tempKeyText = QString::fromLatin1(tempKey.toBase64());
};

TEST_F(NativeCryptoSessionTest, ValidUntilThirtySecondsBeforeTheExpiry) {
  const SessionKeySnapshot keys{QString::fromLatin1(QByteArray(32, 'a').toBase64()),
                                QString::fromLatin1(QByteArray(32, 'h').toBase64())};
  struct Case {
    std::optional<qint64> expiresAt;
    bool valid;
  };
  const Case cases[] = {
      {std::nullopt, true},      // no expiry: valid by time
      {kNowMs + 30'001, true},   // now is strictly earlier than expiry - 30 s
      {kNowMs + 30'000, false},  // exactly 30 s before
      {kNowMs + 10'000, false},  // stale
      {kNowMs - 1, false},       // past
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expiresAt.value_or(-1));
    crypto.useSessionKeySnapshot(keys, c.expiresAt);
    EXPECT_EQ(crypto.hasValidSession(), c.valid);
    if (c.valid) {
      EXPECT_EQ(crypto.getSessionKeySnapshot(), keys);
    } else {
      EXPECT_EQ(failureText([&] { crypto.getSessionKeySnapshot(); }), "E004: 没有有效会话密钥");
    }
  }
  crypto.useSessionKeySnapshot(keys, kNowMs + 60'000);
  EXPECT_EQ(crypto.getSessionExpiresAt(), kNowMs + 60'000);
  now += 30'000;  // the clock moves on
  EXPECT_FALSE(crypto.hasValidSession());
  EXPECT_EQ(failureText([&] { crypto.getSessionExpiresAt(); }), "加密会话已过期");
  crypto.useSessionKeySnapshot(keys, std::nullopt);
  EXPECT_EQ(failureText([&] { crypto.getSessionExpiresAt(); }), "加密会话已过期");
  crypto.clearSession();
  EXPECT_FALSE(crypto.hasValidSession());
}

TEST_F(NativeCryptoSessionTest, ACopiedSnapshotNeedsTwoKeysOf32Bytes) {
  const SessionKeySnapshot good{QString::fromLatin1(QByteArray(32, 'a').toBase64()),
                                QString::fromLatin1(QByteArray(32, 'h').toBase64())};
  crypto.useSessionKeySnapshot(good, kNowMs + 60'000);
  const SessionKeySnapshot bad[] = {
      {QString::fromLatin1(QByteArray(16, 'a').toBase64()), good.hmacKey},
      {good.aesKey, QString::fromLatin1(QByteArray(33, 'h').toBase64())},
      {QStringLiteral("not base64 $$"), good.hmacKey},
      {QString(), QString()},
  };
  for (const SessionKeySnapshot& snapshot : bad) {
    SCOPED_TRACE(snapshot.aesKey.toStdString());
    EXPECT_EQ(failureText([&] { crypto.useSessionKeySnapshot(snapshot, kNowMs + 90'000); }),
              "加密会话密钥长度无效");
    EXPECT_EQ(crypto.getSessionKeySnapshot(), good);  // left as it was
    EXPECT_EQ(crypto.getSessionExpiresAt(), kNowMs + 60'000);
  }
}

TEST_F(NativeCryptoSessionTest, ExpiresAtInSecondsOrMillisecondsAsNumberOrText) {
  const qint64 seconds = kNowMs / 1000;
  struct Case {
    Json value;  // null: member absent
    std::optional<qint64> expiresAtMs;
  };
  const Case cases[] = {
      {seconds, kNowMs},
      {kNowMs, kNowMs},
      {std::to_string(seconds), kNowMs},
      {std::to_string(kNowMs), kNowMs},
      {" " + std::to_string(kNowMs) + " ", kNowMs},
      {static_cast<double>(seconds) + 0.9, kNowMs},  // truncated
      {99'999'999'999LL, 99'999'999'999'000LL},      // still seconds
      {100'000'000'000LL, 100'000'000'000LL},        // milliseconds
      {"99999999999", 99'999'999'999'000LL},
      {"100000000000", 100'000'000'000LL},
      {0, 0},
      {Json(), std::nullopt},
      {"soon", std::nullopt},
      {"1.7e9", std::nullopt},
      {true, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value.dump());
    Json answer = Json::object();
    if (!c.value.is_null()) answer["expires_at"] = c.value;
    EXPECT_EQ(NativeCrypto::readExpiresAt(answer), c.expiresAtMs);
  }
  for (const Json& outOfRange :
       {Json(9'000'000'000'000'000LL), Json(1e300), Json(-1e300),
        Json(std::to_string(9'000'000'000'000'000LL)), Json(18'000'000'000'000'000'000ULL)}) {
    SCOPED_TRACE(outOfRange.dump());
    EXPECT_THROW(NativeCrypto::readExpiresAt({{"expires_at", outOfRange}}), platform::FormatError);
  }
}

TEST_F(NativeCryptoSessionTest, StoresTheAnswerSealedUnderTheTempKey) {
  const QByteArray aesKey = sc::randomBytes(32);
  const QByteArray hmacKey = sc::randomBytes(32);
  ASSERT_TRUE(
      crypto.storeExchangeResult(sealAnswer(answerWith(aesKey, hmacKey), tempKey), tempKeyText));
  EXPECT_TRUE(crypto.hasValidSession());
  EXPECT_EQ(crypto.getSessionKeySnapshot().aesKey, QString::fromLatin1(aesKey.toBase64()));
  EXPECT_EQ(crypto.getSessionKeySnapshot().hmacKey, QString::fromLatin1(hmacKey.toBase64()));
  EXPECT_EQ(crypto.getSessionExpiresAt(), kNowMs + 3'600'000);

  // URL-safe alphabet without padding, for the answer and its keys alike.
  Json urlSafe = answerWith(aesKey, hmacKey);
  urlSafe["aes_key"] =
      aesKey.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals).toStdString();
  urlSafe.erase("expires_at");
  const QString sealed = QString::fromLatin1(
      sc::aesGcmSeal(tempKey, QByteArray::fromStdString(urlSafe.dump()))
          .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
  ASSERT_TRUE(crypto.storeExchangeResult(sealed, tempKeyText));
  EXPECT_EQ(crypto.getSessionKeySnapshot().aesKey, QString::fromLatin1(aesKey.toBase64()));
  EXPECT_EQ(failureText([&] { crypto.getSessionExpiresAt(); }), "加密会话已过期");
}

TEST_F(NativeCryptoSessionTest, AnAnswerThatCannotBeStoredLeavesNoSession) {
  const QByteArray aesKey = sc::randomBytes(32);
  const QByteArray hmacKey = sc::randomBytes(32);
  Json missingHmac = answerWith(aesKey, hmacKey);
  missingHmac.erase("hmac_key");
  Json numericKey = answerWith(aesKey, hmacKey);
  numericKey["aes_key"] = 12345;
  Json farFuture = answerWith(aesKey, hmacKey);
  farFuture["expires_at"] = 9'000'000'000'000'000LL;
  struct Case {
    const char* name;
    QString answer;
    QString tempKey;
    bool logged;  // a failure other than a key length is written to the console
  };
  const QString sealedGood = sealAnswer(answerWith(aesKey, hmacKey), tempKey);
  const Case cases[] = {
      {"16-byte AES key", sealAnswer(answerWith(sc::randomBytes(16), hmacKey), tempKey),
       tempKeyText, false},
      {"33-byte HMAC key", sealAnswer(answerWith(aesKey, sc::randomBytes(33)), tempKey),
       tempKeyText, false},
      {"no HMAC key", sealAnswer(missingHmac, tempKey), tempKeyText, true},
      {"key not a text", sealAnswer(numericKey, tempKey), tempKeyText, true},
      {"expiry out of range", sealAnswer(farFuture, tempKey), tempKeyText, true},
      {"other temp key", sealedGood, QString::fromLatin1(sc::randomBytes(32).toBase64()), true},
      {"temp key of 16 bytes", sealedGood, QString::fromLatin1(sc::randomBytes(16).toBase64()),
       true},
      {"too short", QStringLiteral("AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"), tempKeyText, true},
      {"not JSON", QString::fromLatin1(sc::aesGcmSeal(tempKey, "not json").toBase64()), tempKeyText,
       true},
      {"not an object", QString::fromLatin1(sc::aesGcmSeal(tempKey, "[1]").toBase64()), tempKeyText,
       true},
      {"not Base64", QStringLiteral("***"), tempKeyText, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(crypto.storeExchangeResult(sealedGood, tempKeyText));
    testing::ConsoleCapture console;
    EXPECT_FALSE(crypto.storeExchangeResult(c.answer, c.tempKey));
    EXPECT_FALSE(crypto.hasValidSession()) << "an earlier session survived";
    const QStringList lines =
        console.linesStartingWith("[NativeCrypto] storeExchangeResult 失败: ");
    EXPECT_EQ(lines.size(), c.logged ? 1 : 0) << console.lines().join('\n').toStdString();
    EXPECT_FALSE(console.anyLineContains(QString::fromLatin1(aesKey.toBase64())));
    EXPECT_FALSE(console.anyLineContains(tempKeyText));
  }
}

TEST_F(NativeCryptoSessionTest, ThePayloadOpensWithTheServicePrivateKey) {
  struct Case {
    QString challenge;
    QString deviceId;
  };
  const Case cases[] = {{QStringLiteral("c-42"), QStringLiteral("device-1")},
                        {QString(), QStringLiteral("设备-2")}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.challenge.toStdString());
    const ExchangePayload payload = crypto.buildExchangePayload(c.challenge, c.deviceId);
    const QStringList parts = payload.d.split(u'|');
    ASSERT_EQ(parts.size(), 2);
    ASSERT_EQ(parts[0].size(), 344);  // one RSA block of a 2048-bit key
    const QByteArray wrappingKey = sc::rsaOaepSha256Decrypt(
        settings.rsaPrivateKeyPem, QByteArray::fromBase64(parts[0].toLatin1()));
    ASSERT_EQ(wrappingKey.size(), 32);
    const QByteArray sealed = QByteArray::fromBase64(parts[1].toLatin1());
    const Json opened = Json::parse(sc::aesGcmOpen(wrappingKey, sealed).toStdString());

    std::vector<std::string> members;
    for (const auto& [name, value] : opened.items()) {
      members.push_back(name);
      EXPECT_TRUE(value.is_string()) << name;
    }
    EXPECT_EQ(members, (std::vector<std::string>{"temp_key", "device_id", "challenge",
                                                 "challenge_response"}));
    EXPECT_EQ(opened["temp_key"], payload.t.toStdString());
    EXPECT_EQ(QByteArray::fromBase64(payload.t.toLatin1()).size(), 32);
    EXPECT_EQ(opened["device_id"], c.deviceId.toStdString());
    EXPECT_EQ(opened["challenge"], c.challenge.toStdString());
    const std::string expected =
        c.challenge.isEmpty()
            ? ""
            : sc::hmacSha256(settings.challengeKey, (c.challenge + "|" + c.deviceId).toUtf8())
                  .toHex()
                  .toStdString();
    EXPECT_EQ(opened["challenge_response"], expected);
  }
  // Fresh keys every time.
  const ExchangePayload first = crypto.buildExchangePayload({}, QStringLiteral("d"));
  const ExchangePayload second = crypto.buildExchangePayload({}, QStringLiteral("d"));
  EXPECT_NE(first.t, second.t);
  EXPECT_NE(first.d.section(u'|', 0, 0), second.d.section(u'|', 0, 0));
}

TEST_F(NativeCryptoSessionTest, AnUnusablePublicKeyFailsThePayload) {
  NativeCrypto broken(QStringLiteral("no key here"), QString::fromUtf8(settings.challengeKey));
  EXPECT_EQ(failureText([&] { broken.buildExchangePayload({}, QStringLiteral("d")); }),
            "E010: RSA 公钥为空或格式无效");
}

}  // namespace
}  // namespace vorn
