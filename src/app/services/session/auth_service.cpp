#include "app/services/session/auth_service.h"

#include <QDebug>
#include <QRandomGenerator>
#include <limits>
#include <utility>

#include "app/services/log/diagnostic_log_service.h"
#include "app/services/preferences/desktop_preferences.h"
#include "app/services/preferences/preference_relay.h"
#include "app/services/preferences/shared_preferences.h"
#include "app/services/session/session_background_services.h"
#include "app/services/session/token_protector.h"
#include "app/services/session/vip_status_source.h"
#include "app/utils/ignore_failure.h"
#include "app/utils/iso_date_time.h"
#include "app/utils/json_text.h"
#include "app/utils/token_fingerprint.h"
#include "platform/async/fire_and_forget.h"
#include "platform/core/errors.h"
#include "platform/storage/file_lock.h"

namespace vorn {

using Json = vorn::Json;
using platform::AliveToken;

namespace {

constexpr const char* kAccessTokenKey = "auth_token";
constexpr const char* kRefreshTokenKey = "auth_refresh_token";
constexpr const char* kUserIdKey = "auth_user_id";
constexpr const char* kSessionIdKey = "auth_session_id";
constexpr const char* kNicknameKey = "auth_nickname";
constexpr const char* kAvatarKey = "auth_avatar";
constexpr const char* kIsVipKey = "auth_is_vip";
constexpr const char* kVipExpireKey = "auth_vip_expire";
constexpr const char* kDeviceIdKey = "device_id";

// Removed by a sign-out, in this order; "auth_session_id" gets a new id instead.
constexpr const char* kClearedKeys[] = {kAccessTokenKey, kRefreshTokenKey, kUserIdKey,
                                        kNicknameKey,    kAvatarKey,       kIsVipKey,
                                        kVipExpireKey};

const QString kTokenLockTimeout = QStringLiteral("凭据锁等待超时");

// After every wait: a service that went meanwhile must not be touched.
void requireSessionAlive(const AliveToken& alive) {
  platform::requireAlive(alive, "the window's session service is gone");
}

QString fingerprint(const std::optional<QString>& token) {
  return tokenFingerprint(token.value_or(QString()));
}

std::string fingerprintText(const std::optional<QString>& token) {
  return fingerprint(token).toStdString();
}

bool present(const std::optional<QString>& token) { return token && !token->isEmpty(); }

std::int64_t elapsedMs(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                               since)
      .count();
}

}  // namespace

AuthService::AuthService(DesktopPreferences& preferences, const TokenProtector& protector,
                         DiagnosticLogService& log, QString applicationSupportFolder,
                         std::optional<WindowIdentity> window, Settings settings, QObject* parent)
    : QObject(parent),
      preferences_(preferences),
      protector_(protector),
      log_(log),
      lockPath_(applicationSupportFolder + QStringLiteral("/auth_tokens.lock")),
      window_(window),
      settings_(std::move(settings)),
      deviceIdNumber_(QRandomGenerator::global()->bounded(std::numeric_limits<qint32>::max())) {
  if (!settings_.clock) settings_.clock = &std::chrono::system_clock::now;
  preferences_.setOwnerCheck([this](const AuthSession& owner, const SharedPreferences& store) {
    return isCurrent(owner) && matchesPreferences(owner, store);
  });
}

AuthService::~AuthService() { preferences_.setOwnerCheck(nullptr); }

std::chrono::system_clock::time_point AuthService::now() const { return settings_.clock(); }

// ---- state and owner checks ----

bool AuthService::isLoggedIn() const { return present(accessToken_); }

bool AuthService::isVip() const { return vipFlag_ && !isVipExpired(); }

bool AuthService::isVipExpired() const {
  const QString text = vipExpire_.value_or(QString()).trimmed();
  if (text.isEmpty()) return false;
  const auto expiry = parseExpiry(text);
  return expiry && *expiry < now();
}

AuthSession AuthService::currentSession() const {
  return {AuthSession::accountOf(accessToken_, userId_), sessionId_};
}

bool AuthService::isCurrent(const AuthSession& session) const {
  return session == currentSession();
}

std::optional<QString> AuthService::storedToken(const SharedPreferences& store,
                                                std::string_view key) const {
  const std::optional<QString> stored = store.getString(key);
  if (!stored || stored->isEmpty()) return std::nullopt;
  return protector_.unprotect(*stored);
}

QString AuthService::storedSessionId(const SharedPreferences& store) const {
  return store.getString(kSessionIdKey).value_or(QStringLiteral("legacy"));
}

bool AuthService::matchesPreferences(const AuthSession& session,
                                     const SharedPreferences& store) const {
  const QString account =
      AuthSession::accountOf(storedToken(store, kAccessTokenKey), store.getString(kUserIdKey));
  return account == session.account && storedSessionId(store) == session.sessionId;
}

bool AuthService::isSessionCurrent(const AuthSession& session) const {
  if (preferences_.playerWindowMode()) return isCurrent(session);
  try {
    const SharedPreferences store(nullptr, preferences_.store());
    return matchesPreferences(session, store);
  } catch (const std::exception&) {
    return false;  // a store that cannot be read records no session
  }
}

QCoro::Task<bool> AuthService::verifySessionCurrent(AuthSession session) {
  const AliveToken alive = lifetime_.token();
  co_await reloadFromStorage(false);
  requireSessionAlive(alive);
  const SharedPreferences view = co_await freshView();
  requireSessionAlive(alive);
  if (!isCurrent(session)) co_return false;
  co_return storedSessionId(view) == session.sessionId;
}

QCoro::Task<SharedPreferences> AuthService::freshView() {
  // A new facade is fresh in both windows: the main window's store in memory
  // is its last completed write, and the player window's is a new snapshot.
  co_return co_await SharedPreferences::getInstance(preferences_);
}

// ---- loading ----

QCoro::Task<void> AuthService::init() {
  const AliveToken alive = lifetime_.token();
  co_await reloadFromStorage(false);
  requireSessionAlive(alive);
  // What the first load reads is where the announcements start from. Pages
  // run init again (on every session change); by then another window's
  // change may be in the store with its announcement still on the way, and
  // that announcement must still count it.
  if (!announcementsStarted_) {
    announcedAccessToken_ = accessToken_;
    announcedRefreshToken_ = refreshToken_;
    announcementsStarted_ = true;
  }
  LogFields fields{{"accessPresent", present(accessToken_)},
                   {"refreshPresent", present(refreshToken_)}};
  logDirect(QStringLiteral("认证初始化完成"), std::move(fields));
}

QCoro::Task<void> AuthService::reloadFromStorage(bool notify) {
  const AliveToken alive = lifetime_.token();
  const SharedPreferences view = co_await freshView();
  requireSessionAlive(alive);

  // Everything is read first, so a value of the wrong kind leaves memory as it was.
  const std::optional<QString> accessToken = storedToken(view, kAccessTokenKey);
  const std::optional<QString> refreshToken = storedToken(view, kRefreshTokenKey);
  const std::optional<QString> userId = view.getString(kUserIdKey);
  const std::optional<QString> storedSession = view.getString(kSessionIdKey);
  const std::optional<QString> nickname = view.getString(kNicknameKey);
  const std::optional<QString> avatar = view.getString(kAvatarKey);
  const bool vipFlag = view.getBool(kIsVipKey).value_or(false);
  const std::optional<QString> vipExpire = view.getString(kVipExpireKey);

  const std::optional<QString> beforeAccess = accessToken_;
  const std::optional<QString> beforeRefresh = refreshToken_;
  accessToken_ = accessToken;
  refreshToken_ = refreshToken;
  userId_ = userId;
  nickname_ = nickname;
  avatar_ = avatar;
  vipFlag_ = vipFlag;
  vipExpire_ = vipExpire;

  if (storedSession) {
    sessionId_ = *storedSession;
  } else {
    const QString sessionId = newSessionId();
    std::string key = kSessionIdKey;
    Json value = sessionId.toStdString();
    co_await preferences_.set(std::move(key), std::move(value));
    requireSessionAlive(alive);
    sessionId_ = sessionId;
  }

  const bool changed = beforeAccess.value_or(QString()) != accessToken_.value_or(QString()) ||
                       beforeRefresh.value_or(QString()) != refreshToken_.value_or(QString());
  LogFields fields{{"beforeAccessFp", fingerprintText(beforeAccess)},
                   {"beforeRefreshFp", fingerprintText(beforeRefresh)},
                   {"afterAccessFp", fingerprintText(accessToken_)},
                   {"afterRefreshFp", fingerprintText(refreshToken_)},
                   {"beforeLoggedIn", present(beforeAccess)},
                   {"afterLoggedIn", present(accessToken_)},
                   {"changed", changed},
                   {"notify", notify}};
  diagnostic(QStringLiteral("共享认证状态reload完成"), std::move(fields));
  const bool unannounced =
      announcedAccessToken_.value_or(QString()) != accessToken_.value_or(QString()) ||
      announcedRefreshToken_.value_or(QString()) != refreshToken_.value_or(QString());
  if (notify && unannounced) bumpAuthStateVersion();
}

QCoro::Task<void> AuthService::applySyncedTokens(std::optional<QString>, std::optional<QString>) {
  co_await reloadFromStorage(true);
}

// ---- the credential lock ----

QCoro::Task<AuthService::TokenLockHold> AuthService::acquireTokenLock() {
  const AliveToken alive = lifetime_.token();
  const auto start = std::chrono::steady_clock::now();
  diagnostic(QStringLiteral("凭据锁等待开始"));

  const platform::FileLockTimeLimit limit{settings_.tokenLockTimeLimit, kTokenLockTimeout};
  std::exception_ptr failure;
  platform::FileLockGuard guard;
  try {
    guard = co_await platform::FileLock::acquire(lockPath_, limit);
  } catch (...) {
    failure = std::current_exception();
  }
  // A lock taken for a service that is gone is let go at once (the guard's destructor).
  requireSessionAlive(alive);

  if (failure) {
    try {
      std::rethrow_exception(failure);
    } catch (const platform::TimeoutError&) {
      LogFields fields{
          {"waitMs", elapsedMs(start)},
          {"limitMs", static_cast<std::int64_t>(settings_.tokenLockTimeLimit.count())}};
      diagnostic(kTokenLockTimeout, std::move(fields), true);
    } catch (...) {
    }
    LogFields fields{{"heldMs", elapsedMs(start)}};
    diagnostic(QStringLiteral("凭据锁释放开始"), std::move(fields));
    std::rethrow_exception(failure);
  }

  LogFields fields{{"waitMs", elapsedMs(start)}};
  diagnostic(QStringLiteral("凭据锁已获取"), std::move(fields));
  co_return TokenLockHold{std::move(guard), start, alive, this};
}

void AuthService::releaseTokenLock(TokenLockHold& hold) {
  if (hold.alive) {
    LogFields fields{{"heldMs", elapsedMs(hold.start)}};
    hold.service->diagnostic(QStringLiteral("凭据锁释放开始"), std::move(fields));
  }
  hold.guard.release();
}

// ---- credential changes ----

QCoro::Task<void> AuthService::saveTokensUnlocked(QString accessToken, QString refreshToken) {
  const AliveToken alive = lifetime_.token();
  SharedPreferences view = co_await freshView();
  requireSessionAlive(alive);

  const std::optional<QString> storedAccess = storedToken(view, kAccessTokenKey);
  const std::optional<QString> storedRefresh = storedToken(view, kRefreshTokenKey);
  LogFields startFields{{"beforeAccessFp", fingerprintText(storedAccess)},
                        {"beforeRefreshFp", fingerprintText(storedRefresh)},
                        {"newAccessFp", fingerprintText(accessToken)},
                        {"newRefreshFp", fingerprintText(refreshToken)}};
  diagnostic(QStringLiteral("凭据保存开始"), std::move(startFields));

  struct TokenWrite {
    const char* key;
    QString given;
    std::optional<QString> stored;
    std::optional<QString>* memory;
  };
  TokenWrite writes[] = {{kAccessTokenKey, accessToken, storedAccess, &accessToken_},
                         {kRefreshTokenKey, refreshToken, storedRefresh, &refreshToken_}};
  for (TokenWrite& write : writes) {
    std::string key = write.key;
    if (!write.given.isEmpty()) {
      Json value = protector_.protect(write.given).toStdString();
      co_await preferences_.set(std::move(key), std::move(value));
      requireSessionAlive(alive);
      *write.memory = write.given;
      continue;
    }
    // A token kept from a plain-form store gets its protected form now.
    const std::optional<QString> raw = view.getString(write.key);
    if (write.stored && raw && !TokenProtector::isProtectedForm(*raw)) {
      Json value = protector_.protect(*write.stored).toStdString();
      co_await preferences_.set(std::move(key), std::move(value));
      requireSessionAlive(alive);
    }
  }
  bumpAuthStateVersion();

  co_await view.reload();
  requireSessionAlive(alive);
  const std::optional<QString> savedAccess = storedToken(view, kAccessTokenKey);
  const std::optional<QString> savedRefresh = storedToken(view, kRefreshTokenKey);
  LogFields endFields{{"afterAccessFp", fingerprintText(savedAccess)},
                      {"afterRefreshFp", fingerprintText(savedRefresh)},
                      {"version", authStateVersion_}};
  diagnostic(QStringLiteral("凭据保存完成"), std::move(endFields));
  broadcast(savedAccess, savedRefresh);
}

QCoro::Task<void> AuthService::saveTokens(QString accessToken, QString refreshToken) {
  std::function<QCoro::Task<void>()> action = [this, accessToken, refreshToken]() {
    return saveTokensUnlocked(accessToken, refreshToken);
  };
  co_await withTokenLock<void>(std::move(action));
}

QCoro::Task<void> AuthService::clearTokensUnlocked() {
  const AliveToken alive = lifetime_.token();
  const int versionBefore = authStateVersion_;
  const bool accessPresent = present(accessToken_);
  const bool refreshPresent = present(refreshToken_);
  LogFields startFields{{"accessPresent", accessPresent},
                        {"refreshPresent", refreshPresent},
                        {"versionBefore", versionBefore}};
  logDirect(QStringLiteral("凭据清理开始"), std::move(startFields));

  // Memory follows each write only once the store has taken it, so a failed
  // write leaves the two alike (owner checks compare them).
  bool storeChanged = false;
  std::exception_ptr failure;
  try {
    const QString sessionId = newSessionId();
    std::string sessionKey = kSessionIdKey;
    Json value = sessionId.toStdString();
    co_await preferences_.set(std::move(sessionKey), std::move(value));
    requireSessionAlive(alive);
    sessionId_ = sessionId;
    storeChanged = true;
    for (const char* name : kClearedKeys) {
      std::string key = name;
      co_await preferences_.remove(std::move(key));
      requireSessionAlive(alive);
      forgetClearedField(name);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    if (alive && storeChanged) announcePartialCredentialChange();
    std::rethrow_exception(failure);
  }
  bumpAuthStateVersion();
  broadcast(std::nullopt, std::nullopt);
  if (background_) background_->stop();

  LogFields endFields{{"accessPresent", accessPresent},
                      {"refreshPresent", refreshPresent},
                      {"versionBefore", versionBefore},
                      {"versionAfter", authStateVersion_},
                      {"completed", true}};
  logDirect(QStringLiteral("凭据清理完成"), std::move(endFields));
}

QCoro::Task<bool> AuthService::clearTokensIfMatchUnlocked(std::optional<QString> accessToken,
                                                          std::optional<QString> refreshToken) {
  const AliveToken alive = lifetime_.token();
  const SharedPreferences view = co_await freshView();
  requireSessionAlive(alive);
  const std::optional<QString> storedAccess = storedToken(view, kAccessTokenKey);
  const std::optional<QString> storedRefresh = storedToken(view, kRefreshTokenKey);

  const bool accessMatches = !accessToken || *accessToken == storedAccess.value_or(QString());
  const bool refreshMatches = !refreshToken || *refreshToken == storedRefresh.value_or(QString());
  const bool willClear = accessMatches && refreshMatches;
  LogFields fields{{"inputAccessFp", fingerprintText(accessToken)},
                   {"inputRefreshFp", fingerprintText(refreshToken)},
                   {"currentAccessFp", fingerprintText(storedAccess)},
                   {"currentRefreshFp", fingerprintText(storedRefresh)},
                   {"accessMatches", accessMatches},
                   {"refreshMatches", refreshMatches},
                   {"willClear", willClear}};
  diagnostic(QStringLiteral("条件清理比对"), std::move(fields), !willClear);
  if (!willClear) co_return false;
  co_await clearTokensUnlocked();
  co_return true;
}

QCoro::Task<bool> AuthService::clearTokensIfMatch(QString accessToken) {
  std::function<QCoro::Task<bool>()> action = [this, accessToken]() {
    return clearTokensIfMatchUnlocked(accessToken, std::nullopt);
  };
  co_return co_await withTokenLock<bool>(std::move(action));
}

QCoro::Task<bool> AuthService::clearSessionIfCurrent(AuthSession session) {
  std::function<QCoro::Task<bool>()> action = [this, session]() -> QCoro::Task<bool> {
    const AliveToken alive = lifetime_.token();
    const SharedPreferences view = co_await freshView();
    requireSessionAlive(alive);
    if (storedSessionId(view) != session.sessionId) co_return false;
    co_await clearTokensUnlocked();
    co_return true;
  };
  co_return co_await withTokenLock<bool>(std::move(action));
}

// ---- reads ----

QCoro::Task<std::optional<QString>> AuthService::getAccessToken(std::optional<AuthSession> owner) {
  const AliveToken alive = lifetime_.token();
  const SharedPreferences view = co_await freshView();
  requireSessionAlive(alive);
  if (owner && !matchesPreferences(*owner, view)) co_return std::nullopt;
  const std::optional<QString> token = storedToken(view, kAccessTokenKey);
  LogFields fields{{"accessFp", fingerprintText(token)},
                   {"accessState", present(token) ? "present" : "absent"}};
  diagnostic(QStringLiteral("共享存储读取Access"), std::move(fields));
  co_return token;
}

QCoro::Task<std::optional<QString>> AuthService::getRefreshToken() {
  const AliveToken alive = lifetime_.token();
  const SharedPreferences view = co_await freshView();
  requireSessionAlive(alive);
  const std::optional<QString> token = storedToken(view, kRefreshTokenKey);
  LogFields fields{{"refreshFp", fingerprintText(token)},
                   {"refreshState", present(token) ? "present" : "absent"}};
  diagnostic(QStringLiteral("共享存储读取Refresh"), std::move(fields));
  co_return token;
}

QCoro::Task<QString> AuthService::getDeviceId() {
  const AliveToken alive = lifetime_.token();
  SharedPreferences view = co_await SharedPreferences::getInstance(preferences_);
  requireSessionAlive(alive);
  const std::optional<QString> stored = view.getString(kDeviceIdKey);
  if (stored && !stored->isEmpty()) co_return *stored;

  const auto milliseconds =
      std::chrono::duration_cast<std::chrono::milliseconds>(now().time_since_epoch()).count();
  const QString deviceId = QStringLiteral("pc_%1_%2").arg(milliseconds).arg(deviceIdNumber_);
  std::string key = kDeviceIdKey;
  co_await view.setString(std::move(key), deviceId);
  co_return deviceId;
}

// ---- VIP ----

bool AuthService::parseVipFlag(const Json& value) {
  if (value.is_boolean()) return value.get<bool>();
  if (value.is_number()) return value.get<double>() == 1.0;
  const QString text = jsonTextForm(value).value_or(QStringLiteral("null")).trimmed().toLower();
  return text == QStringLiteral("true") || text == QStringLiteral("1");
}

QString AuthService::parseVipExpire(const Json& status) {
  return jsonFirstText(status,
                       {"vip_expires_at", "vip_expire", "vip_end_time", "expires_at", "expire_time"},
                       JsonText::nonBlank)
      .value_or(QString());
}

std::optional<std::chrono::system_clock::time_point> AuthService::parseExpiry(const QString& text) {
  using namespace std::chrono;
  const QString trimmed = text.trimmed();
  if (const std::optional<QDateTime> date = parseIsoDateTime(trimmed)) {
    return system_clock::time_point(milliseconds(date->toMSecsSinceEpoch()));
  }
  bool isNumber = false;
  const qint64 count = trimmed.toLongLong(&isNumber);
  if (!isNumber) return std::nullopt;
  // The range of instants a date can hold: 100 000 000 days either side of 1970.
  constexpr qint64 kLimitMs = 8'640'000'000'000'000;
  const bool inMilliseconds = trimmed.size() > 10;
  if (!inMilliseconds && (count > kLimitMs / 1000 || count < -kLimitMs / 1000)) return std::nullopt;
  const qint64 ms = inMilliseconds ? count : count * 1000;
  if (ms > kLimitMs || ms < -kLimitMs) return std::nullopt;
  return system_clock::time_point(milliseconds(ms));
}

QCoro::Task<void> AuthService::loadVipStatus() {
  if (!present(accessToken_)) co_return;
  const AliveToken alive = lifetime_.token();
  // The status belongs to the user signed in now; it is not stored for anyone else.
  const AuthSession owner = currentSession();
  try {
    if (!vipSource_) throw platform::StateError("no VIP status source");
    const Json status = co_await vipSource_->fetchVipStatus();
    if (!alive) co_return;
    if (!isCurrent(owner)) co_return;

    const Json isVip = status.is_object() ? status.value("is_vip", Json()) : Json();
    const Json vip = status.is_object() ? status.value("vip", Json()) : Json();
    const bool flag = parseVipFlag(isVip) || parseVipFlag(vip);
    const QString expire = parseVipExpire(status);

    std::string flagKey = kIsVipKey;
    Json flagValue = flag;
    const bool flagWritten =
        co_await preferences_.set(std::move(flagKey), std::move(flagValue), owner);
    if (!alive || !flagWritten) co_return;
    std::string expireKey = kVipExpireKey;
    Json expireValue = expire.toStdString();
    const bool expireWritten =
        co_await preferences_.set(std::move(expireKey), std::move(expireValue), owner);
    if (!alive || !expireWritten) co_return;
    vipFlag_ = flag;
    vipExpire_ = expire;
  } catch (...) {
    if (!alive) co_return;
    qDebug().noquote() << QStringLiteral("获取 VIP 状态失败，保留本地状态: ") +
                              DiagnosticLogService::sanitizeForLog(
                                  platform::errorText(std::current_exception()));
  }
}

void AuthService::startBackgroundServices() {
  if (present(accessToken_) && background_) background_->start();
}

// ---- helpers ----

QString AuthService::newSessionId() {
  const auto micros =
      std::chrono::duration_cast<std::chrono::microseconds>(now().time_since_epoch()).count();
  ++sessionCounter_;
  return QStringLiteral("%1_%2").arg(micros).arg(sessionCounter_);
}

void AuthService::bumpAuthStateVersion() {
  announcedAccessToken_ = accessToken_;
  announcedRefreshToken_ = refreshToken_;
  announcementsStarted_ = true;
  ++authStateVersion_;
  emit authStateVersionChanged(authStateVersion_);
}

void AuthService::forgetClearedField(std::string_view key) {
  if (key == kAccessTokenKey) accessToken_.reset();
  if (key == kRefreshTokenKey) refreshToken_.reset();
  if (key == kUserIdKey) userId_.reset();
  if (key == kNicknameKey) nickname_.reset();
  if (key == kAvatarKey) avatar_.reset();
  if (key == kIsVipKey) vipFlag_ = false;
  if (key == kVipExpireKey) vipExpire_.reset();
}

void AuthService::announcePartialCredentialChange() {
  bumpAuthStateVersion();
  broadcast(accessToken_, refreshToken_);
}

void AuthService::broadcast(std::optional<QString> accessToken,
                            std::optional<QString> refreshToken) {
  if (!broadcaster_) return;
  platform::fireAndForget(
      broadcaster_->broadcastAuthTokensChanged(std::move(accessToken), std::move(refreshToken)),
      QStringLiteral("credential broadcast"), &ignoreFailure);
}

void AuthService::logDirect(const QString& message, LogFields fields) const {
  platform::fireAndForget(log_.info(message, std::move(fields)), QStringLiteral("session log line"),
                          &ignoreFailure);
}

void AuthService::diagnostic(const QString& message, LogFields fields, bool warning) const {
  try {
    LogFields line = Json::object();
    if (window_) {
      line["engineId"] = window_->windowId;
      line["windowId"] = window_->windowId;
      line["windowType"] = window_->playerWindow ? "player" : "main";
    } else {
      line["engineId"] = "unknown";
      line["windowId"] = "unknown";
      line["windowType"] = "unknown";
    }
    if (fields.is_object()) {
      for (const auto& [key, value] : fields.items()) line[key] = value;
    }
    QCoro::Task<void> write =
        warning ? log_.warning(message, std::move(line)) : log_.info(message, std::move(line));
    platform::fireAndForget(std::move(write), QStringLiteral("session log line"), &ignoreFailure);
  } catch (...) {
    // A diagnostic line never fails its caller.
  }
}

}  // namespace vorn
