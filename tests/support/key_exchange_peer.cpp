#include "support/key_exchange_peer.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <QDateTime>
#include <QUuid>
#include <deque>
#include <exception>

#include "support/fake_service.h"
#include "support/service_crypto.h"

namespace vorn::testing {
namespace {

using Json = vorn::Json;
namespace sc = service_crypto;

constexpr int kSessionKeySize = 32;

// The size of one RSA cipher block of the key, in bytes.
int rsaBlockSize(const QByteArray& privateKeyPem) {
  BIO* bio = BIO_new_mem_buf(privateKeyPem.constData(), static_cast<int>(privateKeyPem.size()));
  EVP_PKEY* key = bio ? PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr) : nullptr;
  BIO_free(bio);
  if (key == nullptr) throw sc::CryptoError("unreadable RSA private key");
  const int size = EVP_PKEY_get_size(key);
  EVP_PKEY_free(key);
  return size;
}

QByteArray strictBase64(const QByteArray& text) {
  const auto decoded =
      QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) throw sc::CryptoError("not Base64");
  return decoded.decoded;
}

QString payloadText(const Json& object, const char* name) {
  const auto member = object.find(name);
  if (member == object.end() || !member->is_string()) {
    throw sc::CryptoError(std::string("payload member missing or not a text: ") + name);
  }
  return QString::fromStdString(member->get<std::string>());
}

FakeReply invalidPayload(const std::exception& error) {
  return FakeReply::json(
      {{"code", 4000}, {"msg", std::string("invalid exchange payload: ") + error.what()}}, 400);
}

}  // namespace

struct KeyExchangePeer::State {
  QByteArray privateKeyPem;
  QByteArray challengeKey;
  bool requireChallenge = false;
  std::deque<FakeReply> exchangeReplies;
  std::deque<FakeReply> challengeReplies;
  std::chrono::seconds lifetime{3600};
  ExpiryForm expiryForm = ExpiryForm::seconds;
  std::function<void(Json&)> answerEditor;
  QStringList issuedChallenges;
  QStringList openChallenges;  // issued and not yet used
  QList<Json> payloads;
  QList<Session> sessions;
  // Sessions before this index are forgotten: the sealed transport no longer finds them.
  qsizetype forgottenBefore = 0;

  FakeReply issueChallenge(const RecordedRequest&) {
    if (!challengeReplies.empty()) {
      const FakeReply reply = challengeReplies.front();
      challengeReplies.pop_front();
      return reply;
    }
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    issuedChallenges.append(id);
    openChallenges.append(id);
    return FakeReply::json({{"code", 0}, {"msg", "ok"}, {"data", {{"id", id.toStdString()}}}});
  }

  FakeReply exchange(const RecordedRequest& request) {
    if (!exchangeReplies.empty()) {
      const FakeReply reply = exchangeReplies.front();
      exchangeReplies.pop_front();
      return reply;
    }
    QByteArray tempKey;
    QString deviceId;
    QString challenge;
    QString response;
    try {
      const Json payload = openPayload(request.body);
      payloads.append(payload);
      tempKey = strictBase64(payloadText(payload, "temp_key").toLatin1());
      if (tempKey.size() != kSessionKeySize) throw sc::CryptoError("temp key is not 32 bytes");
      deviceId = payloadText(payload, "device_id");
      challenge = payloadText(payload, "challenge");
      response = payloadText(payload, "challenge_response");
    } catch (const std::exception& error) {
      return invalidPayload(error);
    }
    if (challenge.isEmpty()) {
      if (requireChallenge) return codeReply(4007, QStringLiteral("需要验证"), 200);
    } else if (!openChallenges.contains(challenge) ||
               response != expectedResponse(challenge, deviceId)) {
      return codeReply(4007, QStringLiteral("验证已失效"), 200);
    } else {
      openChallenges.removeAll(challenge);
    }
    return FakeReply::json(
        {{"code", 0}, {"msg", "ok"}, {"data", sealAnswer(issueSession(deviceId), tempKey)}});
  }

  Json openPayload(const QByteArray& body) const {
    const Json outer = Json::parse(body.toStdString(), nullptr, false);
    if (!outer.is_object() || !outer.contains("data") || !outer["data"].is_string()) {
      throw sc::CryptoError("the body is not {\"data\": text}");
    }
    const QByteArray wrapped = QByteArray::fromStdString(outer["data"].get<std::string>());
    const qsizetype bar = wrapped.indexOf('|');
    if (bar < 0) throw sc::CryptoError("no \"|\" between the RSA and AES parts");
    const QByteArray rsaPart = wrapped.left(bar);
    const int blockChars = (rsaBlockSize(privateKeyPem) + 2) / 3 * 4;
    if (rsaPart.isEmpty() || rsaPart.size() % blockChars != 0) {
      throw sc::CryptoError("the RSA part is not whole cipher blocks");
    }
    QByteArray wrappingKey;
    for (qsizetype offset = 0; offset < rsaPart.size(); offset += blockChars) {
      wrappingKey +=
          sc::rsaOaepSha256Decrypt(privateKeyPem, strictBase64(rsaPart.mid(offset, blockChars)));
    }
    const QByteArray plaintext = sc::aesGcmOpen(wrappingKey, strictBase64(wrapped.mid(bar + 1)));
    Json payload = Json::parse(plaintext.toStdString(), nullptr, false);
    if (!payload.is_object()) throw sc::CryptoError("the payload is not a JSON object");
    return payload;
  }

  QString expectedResponse(const QString& challenge, const QString& deviceId) const {
    return QString::fromLatin1(
        sc::hmacSha256(challengeKey, (challenge + "|" + deviceId).toUtf8()).toHex());
  }

  Session issueSession(const QString& deviceId) {
    Session session;
    session.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    session.deviceId = deviceId;
    session.aesKey = sc::randomBytes(kSessionKeySize);
    session.hmacKey = sc::randomBytes(kSessionKeySize);
    // Whole seconds, so both written forms name the same instant.
    const qint64 expiresAtSeconds = QDateTime::currentSecsSinceEpoch() + lifetime.count();
    if (expiryForm != ExpiryForm::absent) session.expiresAtMs = expiresAtSeconds * 1000;
    sessions.append(session);
    return session;
  }

  std::string sealAnswer(const Session& session, const QByteArray& tempKey) const {
    Json answer = Json::object();
    answer["aes_key"] = session.aesKey.toBase64().toStdString();
    answer["hmac_key"] = session.hmacKey.toBase64().toStdString();
    if (session.expiresAtMs) {
      const qint64 ms = *session.expiresAtMs;
      switch (expiryForm) {
        case ExpiryForm::seconds:
          answer["expires_at"] = ms / 1000;
          break;
        case ExpiryForm::milliseconds:
          answer["expires_at"] = ms;
          break;
        case ExpiryForm::secondsText:
          answer["expires_at"] = std::to_string(ms / 1000);
          break;
        case ExpiryForm::millisecondsText:
          answer["expires_at"] = std::to_string(ms);
          break;
        case ExpiryForm::absent:
          break;
      }
    }
    if (answerEditor) answerEditor(answer);
    return sc::aesGcmSeal(tempKey, QByteArray::fromStdString(answer.dump()))
        .toBase64()
        .toStdString();
  }
};

KeyExchangePeer::KeyExchangePeer(FakeService& service) : state_(std::make_shared<State>()) {
  state_->privateKeyPem = service.settings().rsaPrivateKeyPem;
  state_->challengeKey = service.settings().challengeKey;
  // The routes hold the state, so they keep answering after this object is gone.
  service.setHandler("GET", challengePath(), [state = state_](const RecordedRequest& request) {
    return state->issueChallenge(request);
  });
  service.setHandler("POST", exchangePath(), [state = state_](const RecordedRequest& request) {
    return state->exchange(request);
  });
}

KeyExchangePeer::~KeyExchangePeer() = default;

void KeyExchangePeer::setRequireChallenge(bool required) { state_->requireChallenge = required; }

void KeyExchangePeer::queueExchangeReply(const FakeReply& reply) {
  state_->exchangeReplies.push_back(reply);
}

void KeyExchangePeer::queueChallengeReply(const FakeReply& reply) {
  state_->challengeReplies.push_back(reply);
}

void KeyExchangePeer::forgetSessions() { state_->forgottenBefore = state_->sessions.size(); }

void KeyExchangePeer::setSessionLifetime(std::chrono::seconds lifetime) {
  state_->lifetime = lifetime;
}

void KeyExchangePeer::setExpiryForm(ExpiryForm form) { state_->expiryForm = form; }

void KeyExchangePeer::setAnswerEditor(std::function<void(Json& answer)> editor) {
  state_->answerEditor = std::move(editor);
}

QStringList KeyExchangePeer::issuedChallenges() const { return state_->issuedChallenges; }

QList<Json> KeyExchangePeer::openedPayloads() const { return state_->payloads; }

QList<KeyExchangePeer::Session> KeyExchangePeer::sessions() const { return state_->sessions; }

std::optional<KeyExchangePeer::Session> KeyExchangePeer::session(const QString& id) const {
  for (const Session& session : state_->sessions) {
    if (session.id == id) return session;
  }
  return std::nullopt;
}

std::optional<KeyExchangePeer::Session> KeyExchangePeer::latestSessionFor(
    const QString& deviceId) const {
  return sessionLookup()(deviceId);
}

std::function<std::optional<KeyExchangePeer::Session>(const QString&)>
KeyExchangePeer::sessionLookup() const {
  return [state = state_](const QString& deviceId) -> std::optional<Session> {
    for (qsizetype i = state->sessions.size() - 1; i >= state->forgottenBefore; --i) {
      if (state->sessions[i].deviceId == deviceId) return state->sessions[i];
    }
    return std::nullopt;
  };
}

FakeReply KeyExchangePeer::codeReply(int code, const QString& message, int status) {
  return FakeReply::json({{"code", code}, {"msg", message.toStdString()}}, status);
}

}  // namespace vorn::testing
