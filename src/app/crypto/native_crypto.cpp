#include "app/crypto/native_crypto.h"

#include <QDateTime>
#include <QDebug>
#include <cmath>
#include <limits>
#include <typeinfo>

#include "platform/core/errors.h"
#include "platform/core/json_parse.h"

namespace vorn {
namespace {

using Json = vorn::Json;
using platform::FormatError;
using platform::StateError;

// Whole values above this are milliseconds, the others seconds.
constexpr qint64 kLargestSecondsValue = 99'999'999'999;
// The range of dates: 100,000,000 days either side of 1970.
constexpr qint64 kMaxDateMs = 8'640'000'000'000'000;

const char* errorKind(const std::exception& error) {
  if (dynamic_cast<const platform::FormatError*>(&error)) return "FormatError";
  if (dynamic_cast<const platform::InvalidArgumentError*>(&error)) return "InvalidArgumentError";
  if (dynamic_cast<const platform::StateError*>(&error)) return "StateError";
  if (dynamic_cast<const Json::exception*>(&error)) return "JsonError";
  if (dynamic_cast<const platform::Error*>(&error)) return "Error";
  return "Exception";
}

// A key member of the answer: a text holding Base64 (either alphabet).
QByteArray answerKey(const Json& answer, const char* name) {
  const auto member = answer.find(name);
  if (member == answer.end() || !member->is_string()) {
    throw FormatError(
        QStringLiteral("answer member \"%1\" missing or not a text").arg(QLatin1String(name)));
  }
  return NativeCrypto::lenientBase64Decode(QString::fromStdString(member->get<std::string>()));
}

std::optional<qint64> parseWholeText(const QString& text) {
  bool ok = false;
  const qint64 value = text.trimmed().toLongLong(&ok, 10);
  if (!ok) return std::nullopt;
  return value;
}

qint64 toMilliseconds(qint64 value) {
  if (value > kLargestSecondsValue) {
    if (value > kMaxDateMs) throw FormatError("expires_at out of range");
    return value;
  }
  if (value > kMaxDateMs / 1000 || value < -kMaxDateMs / 1000) {
    throw FormatError("expires_at out of range");
  }
  return value * 1000;
}

}  // namespace

NativeCrypto::NativeCrypto(QString rsaPublicKeyPem, QString challengeKey, Clock clock)
    : rsaPublicKeyPem_(std::move(rsaPublicKeyPem)),
      challengeKey_(std::move(challengeKey)),
      clock_(std::move(clock)) {}

qint64 NativeCrypto::now() const { return clock_ ? clock_() : QDateTime::currentMSecsSinceEpoch(); }

bool NativeCrypto::isValid(const Session& session, qint64 nowMs) {
  if (session.aesKey.size() != kKeySize || session.hmacKey.size() != kKeySize) return false;
  return !session.expiresAtMs || nowMs < *session.expiresAtMs - kValidityMarginMs;
}

bool NativeCrypto::hasValidSession() const { return isValid(session_, now()); }

SessionKeySnapshot NativeCrypto::getSessionKeySnapshot() const {
  if (!hasValidSession()) throw StateError(QStringLiteral("E004: 没有有效会话密钥"));
  return {QString::fromLatin1(session_.aesKey.toBase64()),
          QString::fromLatin1(session_.hmacKey.toBase64())};
}

qint64 NativeCrypto::getSessionExpiresAt() const {
  if (!hasValidSession() || !session_.expiresAtMs) {
    throw StateError(QStringLiteral("加密会话已过期"));
  }
  return *session_.expiresAtMs;
}

void NativeCrypto::useSessionKeySnapshot(const SessionKeySnapshot& snapshot,
                                         std::optional<qint64> expiresAtMs) {
  QByteArray aesKey;
  QByteArray hmacKey;
  try {
    aesKey = lenientBase64Decode(snapshot.aesKey);
    hmacKey = lenientBase64Decode(snapshot.hmacKey);
  } catch (const FormatError&) {
    // Undecodable text: no key of the right length either.
  }
  if (aesKey.size() != kKeySize || hmacKey.size() != kKeySize) {
    throw platform::InvalidArgumentError(QStringLiteral("加密会话密钥长度无效"));
  }
  session_ = Session{aesKey, hmacKey, expiresAtMs};
}

void NativeCrypto::clearSession() { session_ = Session{}; }

const RsaPublicKey& NativeCrypto::rsaPublicKey() {
  if (!rsaPublicKey_) rsaPublicKey_.emplace(RsaPublicKey::fromPem(rsaPublicKeyPem_));
  return *rsaPublicKey_;
}

QString NativeCrypto::challengeResponse(const QString& challengeKey, const QString& challenge,
                                        const QString& deviceId) {
  const QByteArray message = (challenge + QLatin1Char('|') + deviceId).toUtf8();
  return QString::fromLatin1(hmacSha256(challengeKey.toUtf8(), message).toHex());
}

ExchangePayload NativeCrypto::buildExchangePayload(const QString& challenge,
                                                   const QString& deviceId) {
  const RsaPublicKey& publicKey = rsaPublicKey();
  const QString tempKey = QString::fromLatin1(randomBytes(kKeySize).toBase64());
  const QString response =
      challenge.isEmpty() ? QString() : challengeResponse(challengeKey_, challenge, deviceId);
  Json payload = Json::object();
  payload["temp_key"] = tempKey.toStdString();
  payload["device_id"] = deviceId.toStdString();
  payload["challenge"] = challenge.toStdString();
  payload["challenge_response"] = response.toStdString();

  const QByteArray wrappingKey = randomBytes(kKeySize);
  const QString rsaPart = publicKey.encryptOaepSha256Chunks(wrappingKey);
  const QString aesPart = aesGcmEncrypt(wrappingKey, QByteArray::fromStdString(payload.dump()));
  return {rsaPart + QLatin1Char('|') + aesPart, tempKey};
}

bool NativeCrypto::storeExchangeResult(const QString& answer, const QString& tempKey) {
  try {
    return openAndInstall(answer, tempKey);
  } catch (const std::exception& error) {
    clearSession();
    qDebug().noquote() << QStringLiteral("[NativeCrypto] storeExchangeResult 失败: ") +
                              QLatin1String(errorKind(error));
    return false;
  }
}

bool NativeCrypto::openAndInstall(const QString& answer, const QString& tempKey) {
  const QByteArray plaintext = aesGcmDecrypt(lenientBase64Decode(tempKey), answer);
  const Json opened = parseJson(byteView(plaintext));
  if (!opened.is_object()) throw FormatError("answer is not a JSON object");
  const QByteArray aesKey = answerKey(opened, "aes_key");
  const QByteArray hmacKey = answerKey(opened, "hmac_key");
  const std::optional<qint64> expiresAt = readExpiresAt(opened);
  if (aesKey.size() != kKeySize || hmacKey.size() != kKeySize) {
    clearSession();
    return false;
  }
  session_ = Session{aesKey, hmacKey, expiresAt};
  return true;
}

std::optional<qint64> NativeCrypto::readExpiresAt(const Json& answer) {
  const auto member = answer.find("expires_at");
  if (member == answer.end()) return std::nullopt;
  if (member->is_number_integer()) {
    if (member->is_number_unsigned() &&
        member->get<std::uint64_t>() > static_cast<std::uint64_t>(kMaxDateMs)) {
      throw FormatError("expires_at out of range");
    }
    return toMilliseconds(member->get<qint64>());
  }
  if (member->is_number_float()) {
    const double truncated = std::trunc(member->get<double>());
    if (!(std::fabs(truncated) <= static_cast<double>(kMaxDateMs))) {
      throw FormatError("expires_at out of range");
    }
    return toMilliseconds(static_cast<qint64>(truncated));
  }
  if (member->is_string()) {
    const auto parsed = parseWholeText(QString::fromStdString(member->get<std::string>()));
    if (!parsed) return std::nullopt;
    return toMilliseconds(*parsed);
  }
  return std::nullopt;
}

}  // namespace vorn
