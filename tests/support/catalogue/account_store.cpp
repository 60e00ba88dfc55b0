#include "support/catalogue/account_store.h"

#include <QRegularExpression>
#include <QUuid>
#include <stdexcept>

#include "support/catalogue/json_values.h"
#include "support/catalogue/password_hasher.h"
#include "support/service_crypto.h"

namespace vorn::testing {
namespace {

using json_values::text;
using json_values::utf8;

constexpr qsizetype kTokenRandomBytes = 24;
const char* const kAccessPrefix = "vat.";
const char* const kRefreshPrefix = "vrt.";

bool wellFormed(const QString& token, const char* prefix) {
  static const QRegularExpression hex(QStringLiteral("^[0-9a-f]+$"));
  const QString expectedPrefix = QString::fromLatin1(prefix);
  return token.startsWith(expectedPrefix) &&
         token.size() == expectedPrefix.size() + 2 * kTokenRandomBytes &&
         hex.match(token.mid(expectedPrefix.size())).hasMatch();
}

QString inviteCodeFor(qint64 id) {
  return QStringLiteral("LY%1").arg(id * 7919 % 1000000, 6, 10, QLatin1Char('0'));
}

}  // namespace

AccountStore::AccountStore(const ServiceClock& clock) : clock_(clock) {}

void AccountStore::load(const Json& users) {
  if (users.is_null()) return;
  if (!users.is_array()) throw std::runtime_error("catalogue: \"users\" must be a list");
  for (const Json& entry : users) {
    Account account;
    account.id = json_values::integerOr(entry, "id", 0);
    account.name = text(entry, "name");
    if (account.id < 1 || account.name.isEmpty()) {
      throw std::runtime_error("catalogue: every user needs an \"id\" and a \"name\"");
    }
    if (accounts_.count(account.id) || accountByName(account.name)) {
      throw std::runtime_error("catalogue: user " + utf8(account.name) + " appears twice");
    }
    account.nickname = text(entry, "nickname");
    if (account.nickname.isEmpty()) account.nickname = account.name;
    account.avatar = text(entry, "avatar");
    account.email = text(entry, "email");
    account.passwordHash = text(entry, "password_hash").toUtf8();
    account.createdAt = json_values::parseTime(entry.value("created_at", Json()));
    if (!account.createdAt.isValid()) account.createdAt = clock_.now();
    account.vipExpiresAt = json_values::parseTime(entry.value("vip_expires_at", Json()));
    account.vipFlagKept = entry.value("vip_flag_kept", false) == true;
  account.inviteCode = text(entry, "invite_code");
    if (account.inviteCode.isEmpty()) account.inviteCode = inviteCodeFor(account.id);
    account.banned = entry.value("banned", false) == true;
    nextId_ = std::max(nextId_, account.id + 1);
    accounts_.emplace(account.id, std::move(account));
  }
}

Account& AccountStore::addAccount(const QString& name, const QString& password,
                                  const QString& nickname) {
  if (name.isEmpty() || accountByName(name)) {
    throw std::invalid_argument("account name taken or empty: " + utf8(name));
  }
  Account account;
  account.id = nextId_++;
  account.name = name;
  account.nickname = nickname.isEmpty() ? name : nickname;
  account.passwordHash = PasswordHasher::hash(password);
  account.createdAt = clock_.now();
  account.inviteCode = inviteCodeFor(account.id);
  return accounts_.emplace(account.id, std::move(account)).first->second;
}

Account* AccountStore::account(qint64 id) {
  const auto found = accounts_.find(id);
  return found == accounts_.end() ? nullptr : &found->second;
}

const Account* AccountStore::account(qint64 id) const {
  const auto found = accounts_.find(id);
  return found == accounts_.end() ? nullptr : &found->second;
}

Account* AccountStore::accountByName(const QString& name) {
  for (auto& [id, account] : accounts_) {
    if (account.name.compare(name, Qt::CaseInsensitive) == 0) return &account;
  }
  return nullptr;
}

bool AccountStore::inviteCodeExists(const QString& code) const {
  for (const auto& [id, account] : accounts_) {
    if (account.inviteCode == code) return true;
  }
  return false;
}

AccountStore::Json AccountStore::userJson(const Account& account) const {
  Json user = Json::object();
  user["id"] = account.id;
  user["name"] = utf8(account.name);
  user["nickname"] = utf8(account.nickname);
  user["avatar"] = utf8(account.avatar);
  user["is_vip"] = account.vipFlag(clock_.now());
  user["vip_expires_at"] = account.vipExpiresAt.isValid()
                               ? Json(utf8(json_values::isoTime(account.vipExpiresAt)))
                               : Json();
  user["created_at"] = utf8(json_values::isoTime(account.createdAt));
  user["invite_code"] = utf8(account.inviteCode);
  return user;
}

AccountStore::Json AccountStore::authorJson(qint64 userId) const {
  Json author = Json::object();
  const Account* found = account(userId);
  author["id"] = userId;
  author["nickname"] = found ? utf8(found->nickname) : std::string("已注销用户");
  author["avatar"] = found ? utf8(found->avatar) : std::string();
  return author;
}

AccountStore::PasswordCheck AccountStore::checkPassword(const QString& name,
                                                        const QString& password, Account** found) {
  if (name.trimmed().isEmpty() || password.isEmpty()) return PasswordCheck::missingCredentials;
  Account* account = accountByName(name.trimmed());
  if (!account || !passwordMatches(*account, password)) return PasswordCheck::wrongPassword;
  if (found) *found = account;
  return account->banned ? PasswordCheck::banned : PasswordCheck::ok;
}

bool AccountStore::passwordMatches(const Account& account, const QString& password) const {
  return !account.passwordHash.isEmpty() && PasswordHasher::verify(password, account.passwordHash);
}

QString AccountStore::newToken(const char* prefix) const {
  return QString::fromLatin1(prefix) +
         QString::fromLatin1(service_crypto::randomBytes(kTokenRandomBytes).toHex());
}

QByteArray AccountStore::digest(const QString& token) {
  return service_crypto::sha256(token.toUtf8()).toHex();
}

TokenPair AccountStore::issueTokens(qint64 userId) {
  const QString sessionId = QUuid::createUuid().toString(QUuid::WithoutBraces);
  const QDateTime now = clock_.now();
  TokenPair pair{newToken(kAccessPrefix), newToken(kRefreshPrefix), accessLifetime_.count()};
  tokens_.insert(digest(pair.accessToken),
                 TokenRecord{userId, sessionId, false, now.addSecs(accessLifetime_.count()), {}});
  tokens_.insert(digest(pair.refreshToken),
                 TokenRecord{userId, sessionId, true, now.addSecs(refreshLifetime_.count()), {}});
  return pair;
}

TokenCheck AccountStore::checkAccessToken(const QString& token) const {
  if (token.isEmpty()) return {TokenState::missing, nullptr};
  if (!wellFormed(token, kAccessPrefix)) return {TokenState::malformed, nullptr};
  const auto found = tokens_.constFind(digest(token));
  if (found == tokens_.constEnd() || found->refresh) return {TokenState::unknown, nullptr};
  if (found->revoked) return {*found->revoked, nullptr};
  if (found->expiresAt <= clock_.now()) return {TokenState::expired, nullptr};
  const Account* owner = account(found->userId);
  if (!owner) return {TokenState::unknown, nullptr};
  if (owner->banned) return {TokenState::sessionEnded, nullptr};
  return {TokenState::valid, owner};
}

AccountStore::Refresh AccountStore::refresh(const QString& refreshToken) {
  if (refreshToken.isEmpty()) return {TokenState::missing, std::nullopt, nullptr};
  if (!wellFormed(refreshToken, kRefreshPrefix))
    return {TokenState::malformed, std::nullopt, nullptr};
  const auto found = tokens_.find(digest(refreshToken));
  if (found == tokens_.end() || !found->refresh)
    return {TokenState::unknown, std::nullopt, nullptr};
  if (found->revoked) return {*found->revoked, std::nullopt, nullptr};
  // An expired refresh token cannot be renewed: the client must sign in again.
  if (found->expiresAt <= clock_.now()) return {TokenState::unknown, std::nullopt, nullptr};
  const Account* owner = account(found->userId);
  if (!owner || owner->banned) return {TokenState::sessionEnded, std::nullopt, nullptr};
  const QString sessionId = found->sessionId;
  tokens_.erase(found);

  const QDateTime now = clock_.now();
  TokenPair pair{newToken(kAccessPrefix), newToken(kRefreshPrefix), accessLifetime_.count()};
  tokens_.insert(
      digest(pair.accessToken),
      TokenRecord{owner->id, sessionId, false, now.addSecs(accessLifetime_.count()), {}});
  tokens_.insert(
      digest(pair.refreshToken),
      TokenRecord{owner->id, sessionId, true, now.addSecs(refreshLifetime_.count()), {}});
  return {TokenState::valid, pair, owner};
}

void AccountStore::endSession(const QString& accessToken) {
  const auto found = tokens_.constFind(digest(accessToken));
  if (found == tokens_.constEnd()) return;
  const QString sessionId = found->sessionId;
  for (auto record = tokens_.begin(); record != tokens_.end();) {
    record = record->sessionId == sessionId ? tokens_.erase(record) : std::next(record);
  }
}

void AccountStore::revokeAll(qint64 userId, TokenState state) {
  for (TokenRecord& record : tokens_) {
    if (record.userId == userId && !record.revoked) record.revoked = state;
  }
}

TokenPair AccountStore::changePassword(qint64 userId, const QString& newPassword) {
  Account* owner = account(userId);
  if (!owner) throw std::invalid_argument("no such account");
  owner->passwordHash = PasswordHasher::hash(newPassword);
  revokeAll(userId, TokenState::passwordChanged);
  return issueTokens(userId);
}

void AccountStore::endAllSessions(qint64 userId) { revokeAll(userId, TokenState::sessionEnded); }

AccountStore::QrCode AccountStore::createQrCode(const QString& deviceId) {
  const QString token = QString::fromLatin1(service_crypto::randomBytes(16).toHex());
  qrSessions_.insert(
      token, QrSession{deviceId, clock_.now().addSecs(qrLifetime_.count()), QrState::pending, 0});
  return {token, qrLifetime_.count()};
}

AccountStore::QrSession* AccountStore::liveQrSession(const QString& qrToken) {
  const auto found = qrSessions_.find(qrToken);
  if (found == qrSessions_.end()) return nullptr;
  const bool waiting = found->state == QrState::pending || found->state == QrState::scanned;
  if (waiting && found->expiresAt <= clock_.now()) return nullptr;
  return &*found;
}

std::optional<AccountStore::Json> AccountStore::qrStatus(const QString& qrToken) {
  const auto found = qrSessions_.find(qrToken);
  if (found == qrSessions_.end()) return std::nullopt;
  QrSession& session = *found;
  Json data = Json::object();
  const bool waiting = session.state == QrState::pending || session.state == QrState::scanned;
  if (waiting && session.expiresAt <= clock_.now()) {
    data["status"] = "expired";
    return data;
  }
  switch (session.state) {
    case QrState::pending:
      data["status"] = "pending";
      break;
    case QrState::scanned:
      data["status"] = "scanned";
      break;
    case QrState::cancelled:
      data["status"] = "cancelled";
      break;
    case QrState::consumed:
      // The sign-in was handed out once; the code cannot sign in again.
      data["status"] = "expired";
      break;
    case QrState::confirmed: {
      const Account* owner = account(session.userId);
      if (!owner) {
        data["status"] = "cancelled";
        break;
      }
      session.state = QrState::consumed;
      Json signIn = signInData(*owner, issueTokens(owner->id));
      data["status"] = "confirmed";
      for (auto& [key, value] : signIn.items()) data[key] = value;
      break;
    }
  }
  return data;
}

bool AccountStore::scanQrCode(const QString& qrToken) {
  QrSession* session = liveQrSession(qrToken);
  if (!session || session->state != QrState::pending) return false;
  session->state = QrState::scanned;
  return true;
}

bool AccountStore::confirmQrCode(const QString& qrToken, qint64 userId) {
  QrSession* session = liveQrSession(qrToken);
  if (!session || !account(userId)) return false;
  if (session->state != QrState::pending && session->state != QrState::scanned) return false;
  session->state = QrState::confirmed;
  session->userId = userId;
  return true;
}

bool AccountStore::cancelQrCode(const QString& qrToken) {
  QrSession* session = liveQrSession(qrToken);
  if (!session || (session->state != QrState::pending && session->state != QrState::scanned)) {
    return false;
  }
  session->state = QrState::cancelled;
  return true;
}

AccountStore::Json AccountStore::signInData(const Account& account, const TokenPair& tokens) const {
  Json data = Json::object();
  data["access_token"] = utf8(tokens.accessToken);
  data["refresh_token"] = utf8(tokens.refreshToken);
  data["token_type"] = "Bearer";
  data["expires_in"] = tokens.expiresIn;
  data["user"] = userJson(account);
  return data;
}

}  // namespace vorn::testing
