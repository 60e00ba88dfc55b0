#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <chrono>
#include <map>
#include "platform/core/json.h"
#include <optional>

#include "support/catalogue/service_clock.h"

namespace vorn::testing {

// One account of the service. Accounts without a password hash (the sample
// commenters) exist but cannot sign in.
struct Account {
  qint64 id = 0;
  QString name;
  QString nickname;
  QString avatar;
  QString email;
  QString inviteCode;
  QByteArray passwordHash;
  QDateTime createdAt;
  QDateTime vipExpiresAt;  // invalid: never VIP
  bool banned = false;
  QString securityQuestion;
  QByteArray securityAnswerHash;

  // The service keeps flagging a lapsed member as VIP (the client checks the expiry).
  bool vipFlagKept = false;

  bool isVip(const QDateTime& now) const { return vipExpiresAt.isValid() && vipExpiresAt > now; }
  // The "is_vip" the service reports.
  bool vipFlag(const QDateTime& now) const {
    return isVip(now) || (vipFlagKept && vipExpiresAt.isValid());
  }
};

struct TokenPair {
  QString accessToken;
  QString refreshToken;
  qint64 expiresIn = 0;  // seconds the access token lives
};

// What a presented token is worth. Each state but `valid` and `missing` has
// its own body code in a 401 reply.
enum class TokenState {
  valid,
  missing,
  malformed,        // not a token of this service (4015)
  unknown,          // never issued, signed out or already rotated (4014)
  expired,          // 4013
  passwordChanged,  // the account's password changed since (4020)
  sessionEnded,     // the service signed the account out (4019)
};

struct TokenCheck {
  TokenState state = TokenState::missing;
  const Account* account = nullptr;
};

// Accounts with hashed passwords, the access and refresh tokens issued to
// them (kept as SHA-256 digests, never in the clear) and the QR sign-in
// sessions.
class AccountStore {
 public:
  using Json = vorn::Json;

  enum class PasswordCheck { ok, missingCredentials, wrongPassword, banned };

  enum class QrState { pending, scanned, confirmed, consumed, cancelled };

  explicit AccountStore(const ServiceClock& clock);

  // Accounts of the data file: {"id", "name", "nickname", "password_hash", "avatar",
  // "email", "vip_expires_at", "created_at", "invite_code", "banned"}.
  void load(const Json& users);

  // A new account with a hashed password; the name must be free.
  Account& addAccount(const QString& name, const QString& password, const QString& nickname = {});
  Account* account(qint64 id);
  const Account* account(qint64 id) const;
  Account* accountByName(const QString& name);
  bool inviteCodeExists(const QString& code) const;

  // {"id", "name", "nickname", "avatar", "is_vip", "vip_expires_at", "created_at", "invite_code"}.
  Json userJson(const Account& account) const;
  // {"id", "nickname", "avatar"} of a comment's author.
  Json authorJson(qint64 userId) const;

  PasswordCheck checkPassword(const QString& name, const QString& password,
                              Account** account = nullptr);
  bool passwordMatches(const Account& account, const QString& password) const;

  // Tokens. A pair belongs to one session; signing out ends the session.
  TokenPair issueTokens(qint64 userId);
  TokenCheck checkAccessToken(const QString& token) const;
  struct Refresh {
    TokenState state = TokenState::unknown;
    std::optional<TokenPair> tokens;
    const Account* account = nullptr;
  };
  // A valid refresh token is used up and replaced together with a new access token.
  Refresh refresh(const QString& refreshToken);
  void endSession(const QString& accessToken);
  // Sets the password and starts a new session; every other token of the
  // account then answers "password changed".
  TokenPair changePassword(qint64 userId, const QString& newPassword);
  // The service signs the account out everywhere ("session ended").
  void endAllSessions(qint64 userId);

  void setAccessLifetime(std::chrono::seconds lifetime) { accessLifetime_ = lifetime; }
  void setRefreshLifetime(std::chrono::seconds lifetime) { refreshLifetime_ = lifetime; }
  std::chrono::seconds accessLifetime() const { return accessLifetime_; }

  // QR sign-in: the desktop creates a code, a phone scans and confirms it.
  struct QrCode {
    QString token;
    qint64 expiresIn = 0;
  };
  QrCode createQrCode(const QString& deviceId);
  // {"status", and once confirmed the sign-in data}; none for an unknown token.
  std::optional<Json> qrStatus(const QString& qrToken);
  bool scanQrCode(const QString& qrToken);
  bool confirmQrCode(const QString& qrToken, qint64 userId);
  bool cancelQrCode(const QString& qrToken);
  std::chrono::seconds qrLifetime() const { return qrLifetime_; }
  void setQrLifetime(std::chrono::seconds lifetime) { qrLifetime_ = lifetime; }

  // The "data" of a successful sign-in: tokens, "token_type", "expires_in" and "user".
  Json signInData(const Account& account, const TokenPair& tokens) const;

 private:
  struct TokenRecord {
    qint64 userId = 0;
    QString sessionId;
    bool refresh = false;
    QDateTime expiresAt;
    std::optional<TokenState> revoked;
  };
  struct QrSession {
    QString deviceId;
    QDateTime expiresAt;
    QrState state = QrState::pending;
    qint64 userId = 0;
  };

  QString newToken(const char* prefix) const;
  static QByteArray digest(const QString& token);
  void revokeAll(qint64 userId, TokenState state);
  QrSession* liveQrSession(const QString& qrToken);

  const ServiceClock& clock_;
  std::map<qint64, Account> accounts_;
  QHash<QByteArray, TokenRecord> tokens_;
  QHash<QString, QrSession> qrSessions_;
  qint64 nextId_ = 1;
  std::chrono::seconds accessLifetime_{2 * 60 * 60};
  std::chrono::seconds refreshLifetime_{30 * 24 * 60 * 60};
  std::chrono::seconds qrLifetime_{300};
};

}  // namespace vorn::testing
