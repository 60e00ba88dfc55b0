#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include "platform/core/json.h"
#include <optional>

#include "support/fake_reply.h"

namespace vorn::testing {

class FakeService;

// The service side of the session key exchange, installed on a FakeService:
//   GET  "/api/captcha/rotate/init"  issues a challenge id;
//   POST "/api/sync/preferences"     {"data": RSA part "|" AES part}: unwraps the
//        key with the service's RSA private key, opens the payload, checks the
//        challenge response (HMAC-SHA256 keyed with the challenge key text's
//        UTF-8 bytes over challenge "|" device id), issues two 32-byte session
//        keys and an expiry, and seals them under the payload's temp key.
// Issued sessions are kept by id (and by device) for the sealed transport.
// Uses only the service's own cryptography (service_crypto).
class KeyExchangePeer {
 public:
  static QString challengePath() { return QStringLiteral("/api/captcha/rotate/init"); }
  static QString exchangePath() { return QStringLiteral("/api/sync/preferences"); }

  // How "expires_at" is written in the answer.
  enum class ExpiryForm { seconds, milliseconds, secondsText, millisecondsText, absent };

  struct Session {
    QString id;
    QString deviceId;
    QByteArray aesKey;   // 32 bytes
    QByteArray hmacKey;  // 32 bytes
    std::optional<qint64> expiresAtMs;
  };

  // Installs both routes on `service` (replacing earlier ones). The routes
  // keep working after this object is gone.
  explicit KeyExchangePeer(FakeService& service);
  ~KeyExchangePeer();
  KeyExchangePeer(const KeyExchangePeer&) = delete;
  KeyExchangePeer& operator=(const KeyExchangePeer&) = delete;

  // Scripting.
  // A payload without a valid challenge answer is refused with 4007.
  void setRequireChallenge(bool required);
  // Answered to the next exchange requests instead of the exchange, in order
  // (e.g. codeReply(4006, ...), a 503, a dropped connection).
  void queueExchangeReply(const FakeReply& reply);
  // Answered to the next challenge requests instead of a challenge, in order.
  void queueChallengeReply(const FakeReply& reply);
  void setSessionLifetime(std::chrono::seconds lifetime);
  // The service loses every session issued so far (as after a restart):
  // sealed requests under them are answered as key mismatches until the next
  // exchange. sessions() still lists them.
  void forgetSessions();
  void setExpiryForm(ExpiryForm form);
  // Changes the answer's plaintext JSON before it is sealed.
  void setAnswerEditor(std::function<void(vorn::Json& answer)> editor);

  // What happened.
  QStringList issuedChallenges() const;
  // Every opened exchange payload in arrival order, members as sent.
  QList<vorn::Json> openedPayloads() const;
  QList<Session> sessions() const;
  std::optional<Session> session(const QString& id) const;
  std::optional<Session> latestSessionFor(const QString& deviceId) const;
  // latestSessionFor() as a function that keeps working after this object is
  // gone (for routes installed elsewhere, such as the sealed transport).
  std::function<std::optional<Session>(const QString& deviceId)> sessionLookup() const;

  // {"code": code, "msg": message} with the HTTP status.
  static FakeReply codeReply(int code, const QString& message, int status = 200);

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace vorn::testing
