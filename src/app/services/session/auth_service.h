#pragma once

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QString>
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

#include "app/services/session/auth_session.h"
#include "app/services/log/diagnostic_log_line.h"
#include "platform/async/lifetime_guard.h"
#include "platform/core/json.h"
#include "platform/storage/file_lock_guard.h"

namespace vorn::platform {
class HttpClient;
}

namespace vorn {

class CredentialBroadcaster;
class DesktopPreferences;
class DiagnosticLogService;
class SessionBackgroundServices;
class SharedPreferences;
class TokenProtector;
class VipStatusSource;

// Which window a service runs in, for the fields of its diagnostic lines.
struct WindowIdentity {
  int windowId = 0;
  bool playerWindow = false;
};

// What a registration sends. The optional texts are sent only when not
// empty; the captcha answer only with a captcha id.
struct RegistrationForm {
  QString name{};
  QString password{};
  QString passwordConfirmation{};
  QString email{};
  QString nickname{};
  // Sent upper-cased and trimmed.
  QString inviteCode{};
  QString captchaId{};
  int captchaAngle = 0;
  vorn::Json captchaTrack{};
};

// How AuthService waits and tells time.
struct AuthServiceSettings {
  // The credential lock is waited for without blocking the event loop, but
  // not for ever: a holder that never lets go (a hung window) must not
  // freeze sign-in, refresh and sign-out for good.
  std::chrono::milliseconds tokenLockTimeLimit = std::chrono::minutes(2);
  // The time of session ids, device ids and VIP expiry checks; the system
  // clock by default.
  std::function<std::chrono::system_clock::time_point()> clock;
};

// The signed-in state of one window: session id, tokens, user id, nickname,
// avatar, VIP flag and expiry. Each window keeps its own copy, read from the
// preference store (which the main window owns); every change of the stored
// credentials, in either window, runs under the exclusive lock on
// "auth_tokens.lock" and is announced to the other windows, which reload.
//
// Tokens are stored protected (TokenProtector) and read through storedToken,
// which also accepts the plain form of earlier stores. Diagnostic lines carry
// token fingerprints only.
//
// One object per window. A coroutine that finds the object gone after a wait
// fails with StateError and touches nothing.
class AuthService : public QObject {
  Q_OBJECT

 public:
  using Clock = std::function<std::chrono::system_clock::time_point()>;

  using Settings = AuthServiceSettings;

  // The preferences, protector and log must outlive the service. Without a
  // window identity the diagnostic fields say "unknown".
  AuthService(DesktopPreferences& preferences, const TokenProtector& protector,
              DiagnosticLogService& log, QString applicationSupportFolder,
              std::optional<WindowIdentity> window, Settings settings = {},
              QObject* parent = nullptr);
  ~AuthService() override;

  // Filled in as those services come to exist; each must outlive the service
  // or be replaced by null first.
  void setCredentialBroadcaster(CredentialBroadcaster* broadcaster) { broadcaster_ = broadcaster; }
  void setVipStatusSource(VipStatusSource* source) { vipSource_ = source; }
  void setBackgroundServices(SessionBackgroundServices* services) { background_ = services; }
  // The window's shared HTTP client, for the account operations.
  void setHttpClient(platform::HttpClient* client) { client_ = client; }

  // The state in memory. Before the first reload the session id is "guest".
  const QString& sessionId() const { return sessionId_; }
  const std::optional<QString>& accessToken() const { return accessToken_; }
  const std::optional<QString>& refreshToken() const { return refreshToken_; }
  const std::optional<QString>& userId() const { return userId_; }
  const std::optional<QString>& nickname() const { return nickname_; }
  const std::optional<QString>& avatar() const { return avatar_; }
  bool vipFlag() const { return vipFlag_; }
  const std::optional<QString>& vipExpire() const { return vipExpire_; }
  // The change counter: incremented at every credential change of this
  // window and when a reload finds other tokens; authStateVersionChanged tells.
  int authStateVersion() const { return authStateVersion_; }

  bool isLoggedIn() const;
  // The VIP flag is set and the expiry has not passed.
  bool isVip() const;
  bool isVipExpired() const;

  // The session of the state in memory.
  AuthSession currentSession() const;
  // Its account and session id are those of currentSession().
  bool isCurrent(const AuthSession& session) const;
  // The account of the stored state (the account rule over the stored access
  // token and user id) equals the session's, and the stored "auth_session_id"
  // ("legacy" when absent) equals its session id.
  bool matchesPreferences(const AuthSession& session, const SharedPreferences& store) const;
  // The plain token under "auth_token" or "auth_refresh_token": the protected
  // form opened, a plain value as it is; nothing when absent or empty, or when
  // a protected form cannot be opened.
  std::optional<QString> storedToken(const SharedPreferences& store, std::string_view key) const;

  // Whether the session still holds, without waiting. Main window: the
  // store, which every completed credential change of both windows reaches,
  // records that session. Player window: the state it last loaded is that
  // session. verifySessionCurrent is the full check.
  bool isSessionCurrent(const AuthSession& session) const;
  // Reloads from the store (without notifying), takes a fresh view, and gives
  // whether the session is current in memory and recorded by the store.
  QCoro::Task<bool> verifySessionCurrent(AuthSession session);

  // Loads the stored state without notifying; writes "认证初始化完成". The
  // first run sets where the announcements start from; later runs (pages
  // run it on every session change) leave an unannounced change to the
  // notifying reload of its announcement.
  QCoro::Task<void> init();
  // Reads the state from a fresh view of the store, making and storing a
  // session id when it holds none. With notify, a token that differs from
  // the ones last announced increments the counter, also when a reload
  // without notifying took the change first. In the player window a failed
  // snapshot is raised and memory stays as it was.
  QCoro::Task<void> reloadFromStorage(bool notify = true);
  // Another window announced a credential change: reload with notifying. The
  // tokens that came with the announcement are not used; the store is the truth.
  QCoro::Task<void> applySyncedTokens(std::optional<QString> accessToken = {},
                                      std::optional<QString> refreshToken = {});

  // Runs the action under the exclusive lock on "auth_tokens.lock" in the
  // application-support folder and gives its result. Not re-entrant: the
  // action must never take the lock again. A wait longer than the time limit
  // writes the WARN line "凭据锁等待超时" and fails with TimeoutError
  // "凭据锁等待超时".
  template <class T>
  QCoro::Task<T> withTokenLock(std::function<QCoro::Task<T>()> action);

  // Stores the non-empty tokens (protected) and keeps the session: the caller
  // holds the lock. A stored token in plain form that is not replaced is
  // stored again in protected form. Increments the counter and broadcasts.
  QCoro::Task<void> saveTokensUnlocked(QString accessToken, QString refreshToken);
  QCoro::Task<void> saveTokens(QString accessToken, QString refreshToken);
  // Clears the credentials when the stored tokens are the given ones (an
  // absent one matches anything); the caller holds the lock. Gives whether
  // it cleared.
  QCoro::Task<bool> clearTokensIfMatchUnlocked(std::optional<QString> accessToken,
                                               std::optional<QString> refreshToken);
  QCoro::Task<bool> clearTokensIfMatch(QString accessToken);
  // Under the lock: clears the credentials when the store still records that
  // session id (the account is not compared). Gives whether it cleared.
  QCoro::Task<bool> clearSessionIfCurrent(AuthSession session);

  // The stored tokens, read from a fresh view; memory is not changed. With an
  // owner that the store no longer records, nothing.
  QCoro::Task<std::optional<QString>> getAccessToken(std::optional<AuthSession> owner = {});
  QCoro::Task<std::optional<QString>> getRefreshToken();

  // "device_id": made once for a store ("pc_" + ms since 1970 + "_" + a number
  // fixed for this window's run) and never changed.
  QCoro::Task<QString> getDeviceId();

  // Refreshes the VIP flag and expiry from the VIP status source for the
  // signed-in user; a failure keeps the state and goes to the debug console.
  QCoro::Task<void> loadVipStatus();
  // With a token in memory: starts this window's background services.
  void startBackgroundServices();

  // ---- Account operations (auth_service_account.cpp) --------------------
  // Each sends one request through the shared client, which takes every
  // status below 500 as a reply, and fails with a user text (platform::Error)
  // chosen from the reply. A status of 500 or more and transport failures
  // fail sign-in and registration with the client's text, the QR calls with
  // "网络错误，请检查网络连接" (or the reply's message), and the profile calls
  // with the client's failure itself.

  // Password sign-in: saves the session, starts this window's background
  // services and gives {"user_id", "name", "nickname", "avatar", "is_vip",
  // "vip_expires_at", "created_at", "invite_code", "token"}. A later sign-in,
  // registration or sign-out of this window voids the reply:
  // "登录请求已被更新操作取消", nothing saved.
  QCoro::Task<vorn::Json> login(QString name, QString password);
  // Like login, without starting background services; {"_need_captcha": true}
  // when the service asks for the captcha. Void: "注册请求已被更新操作取消".
  QCoro::Task<vorn::Json> registerAccount(RegistrationForm form);
  // The QR code's data: "qr_content", "qr_token", "expires_in".
  QCoro::Task<vorn::Json> createQrCode();
  // The code's state. "confirmed" with an "access_token" signs in (saved only
  // while `stillValid` holds; background services start once it is saved,
  // even when the code ran out during the save); every state is handed back.
  QCoro::Task<vorn::Json> checkQrCodeStatus(QString qrToken, std::function<bool()> stillValid);
  // Voids a running sign-in, tells the service (reply and failure ignored)
  // and clears the credentials when the store still records this session.
  // When it records another one (another window signed out or in), this
  // window reloads, and fails when a sign-in is still held.
  QCoro::Task<void> logout();
  // Stores the renewed tokens; the session stays. The profile calls below
  // and this one apply their reply only while the session they started
  // under is current (a sign-out or another sign-in meanwhile fails them
  // with "登录状态已变化", nothing applied).
  QCoro::Task<void> changePassword(QString oldPassword, QString newPassword,
                                   QString newPasswordConfirmation);
  // The avatar categories (maps only).
  QCoro::Task<vorn::Json> getDefaultAvatars();
  // Both store the profile fields of the reply and the given value;
  // updateAvatar also increments the change counter.
  QCoro::Task<void> updateAvatar(QString avatarUrl);
  QCoro::Task<void> updateNickname(QString nickname);

  // A diagnostic line with the window's "engineId", "windowId" and
  // "windowType" (given fields replace those); never fails, never waited for.
  void diagnostic(const QString& message, LogFields fields = {}, bool warning = false) const;

  static bool parseVipFlag(const vorn::Json& value);
  static QString parseVipExpire(const vorn::Json& status);
  // The instant of a VIP expiry text: ISO-8601, else a decimal count of
  // seconds (ten characters or fewer) or milliseconds (more) since 1970.
  static std::optional<std::chrono::system_clock::time_point> parseExpiry(const QString& text);

  QString tokenLockPath() const { return lockPath_; }

 signals:
  void authStateVersionChanged(int version);
  // The signed-in user's nickname changed without a change of the session
  // (the counter stays, so pages keyed on it do not reload for it).
  void userProfileChanged();

 private:
  struct TokenLockHold {
    platform::FileLockGuard guard;
    std::chrono::steady_clock::time_point start;
    platform::AliveToken alive;
    const AuthService* service = nullptr;
  };

  QCoro::Task<TokenLockHold> acquireTokenLock();
  // Writes the release line (while the service exists), unlocks and closes;
  // fails with the unlocking failure.
  static void releaseTokenLock(TokenLockHold& hold);

  struct SignInFields;

  QCoro::Task<SharedPreferences> freshView();
  // Account operations.
  platform::HttpClient& httpClient() const;
  bool isRequestValid(std::int64_t generation) const {
    return authRequestGeneration_ == generation;
  }
  // Under the lock: stores the signed-in session of a sign-in reply's data
  // while `stillValid` holds; gives whether it did.
  QCoro::Task<bool> saveLoginFromResponse(vorn::Json data, std::function<bool()> stillValid);
  QCoro::Task<bool> saveLoginUnlocked(SignInFields fields, std::function<bool()> stillValid);
  // Takes into memory the sign-in's value of a key the store has just taken.
  void rememberSignInField(std::string_view key, const SignInFields& fields,
                           const QString& sessionId);
  // Takes into memory the removal of a key the store has just removed.
  void forgetClearedField(std::string_view key);
  // A credential change stopped by a failed write after some keys were
  // stored: the window's listeners and the other windows follow the store.
  void announcePartialCredentialChange();
  QCoro::Task<void> saveProfileFields(vorn::Json reply, AuthSession owner);
  QCoro::Task<void> writePreference(const char* key, vorn::Json value);
  // Written only while the owner's session is current; fails with
  // "登录状态已变化" once it is not.
  QCoro::Task<void> writeOwnedPreference(const char* key, vorn::Json value, AuthSession owner);
  void requireOwnerCurrent(const AuthSession& owner) const;
  QCoro::Task<void> saveRenewedTokensIfCurrent(QString accessToken, QString refreshToken,
                                               AuthSession owner);
  QCoro::Task<void> clearTokensUnlocked();
  QString newSessionId();
  void bumpAuthStateVersion();
  void broadcast(std::optional<QString> accessToken, std::optional<QString> refreshToken);
  void logDirect(const QString& message, LogFields fields) const;
  QString storedSessionId(const SharedPreferences& store) const;
  std::chrono::system_clock::time_point now() const;

  DesktopPreferences& preferences_;
  const TokenProtector& protector_;
  DiagnosticLogService& log_;
  QString lockPath_;
  std::optional<WindowIdentity> window_;
  Settings settings_;
  CredentialBroadcaster* broadcaster_ = nullptr;
  VipStatusSource* vipSource_ = nullptr;
  SessionBackgroundServices* background_ = nullptr;
  platform::HttpClient* client_ = nullptr;

  QString sessionId_ = QStringLiteral("guest");
  std::optional<QString> accessToken_;
  std::optional<QString> refreshToken_;
  std::optional<QString> userId_;
  std::optional<QString> nickname_;
  std::optional<QString> avatar_;
  bool vipFlag_ = false;
  std::optional<QString> vipExpire_;
  int authStateVersion_ = 0;
  // The tokens as the counter last announced them (or as the first init read
  // them). A reload without notifying, such as a session check's or a later
  // init's, may be the first to read another window's change: the notifying
  // reload that follows must still count it, though memory already holds it.
  std::optional<QString> announcedAccessToken_;
  std::optional<QString> announcedRefreshToken_;
  bool announcementsStarted_ = false;
  std::int64_t sessionCounter_ = 0;
  std::int64_t deviceIdNumber_ = 0;
  // Incremented by login, registration and logout: a sign-in reply is saved
  // only while the counter still has the value its call set.
  std::int64_t authRequestGeneration_ = 0;

  // Last member: its tokens end before anything else of the service.
  platform::LifetimeGuard lifetime_;
};

template <class T>
QCoro::Task<T> AuthService::withTokenLock(std::function<QCoro::Task<T>()> action) {
  TokenLockHold hold = co_await acquireTokenLock();
  // From here on only the hold is used: the service may go while the action runs.
  std::exception_ptr failure;
  if constexpr (std::is_void_v<T>) {
    try {
      co_await action();
    } catch (...) {
      failure = std::current_exception();
    }
    releaseTokenLock(hold);
    if (failure) std::rethrow_exception(failure);
  } else {
    std::optional<T> value;
    try {
      value.emplace(co_await action());
    } catch (...) {
      failure = std::current_exception();
    }
    releaseTokenLock(hold);
    if (failure) std::rethrow_exception(failure);
    co_return std::move(*value);
  }
}

}  // namespace vorn
