// The account operations of the session: sign-in by password and by QR code,
// registration, sign-out, password change and profile edits.
#include <QDebug>
#include <utility>
#include <vector>

#include "app/services/log/diagnostic_log_service.h"
#include "app/services/preferences/desktop_preferences.h"
#include "app/services/preferences/shared_preferences.h"
#include "app/services/session/auth_service.h"
#include "app/services/session/session_background_services.h"
#include "app/services/session/token_protector.h"
#include "app/utils/json_text.h"
#include "platform/core/errors.h"
#include "platform/http/http_client.h"
#include "platform/http/http_error.h"

namespace vorn {

using Json = vorn::Json;
using platform::AliveToken;
using platform::HttpClient;
using platform::HttpError;
using platform::HttpResponse;
using platform::RequestOptions;

namespace {

const QString kLoginVoided = QStringLiteral("登录请求已被更新操作取消");
const QString kRegisterVoided = QStringLiteral("注册请求已被更新操作取消");
const QString kNetworkError = QStringLiteral("网络错误，请检查网络连接");
const QString kSignInFirst = QStringLiteral("请先登录");
const QString kSessionChanged = QStringLiteral("登录状态已变化");

void requireAccountAlive(const AliveToken& alive) {
  platform::requireAlive(alive, "the window's session service is gone");
}

// ---- reading replies ----

const Json* mapMemberOf(const Json& map, const char* key) {
  if (!map.is_object()) return nullptr;
  const auto found = map.find(key);
  return found == map.end() ? nullptr : &*found;
}

QString firstTextField(const Json& map, std::initializer_list<const char*> keys) {
  const Json* value = jsonFirstPresent(map, keys);
  return value != nullptr ? jsonTextForm(*value).value_or(QString()) : QString();
}

bool isTrueField(const Json& map, const char* key) {
  const Json* value = mapMemberOf(map, key);
  return value != nullptr && value->is_boolean() && value->get<bool>();
}

bool hasKey(const Json& map, const char* key) { return mapMemberOf(map, key) != nullptr; }

std::optional<qint64> numericCode(const Json& body) {
  const Json* code = mapMemberOf(body, "code");
  if (code == nullptr || !code->is_number()) return std::nullopt;
  return static_cast<qint64>(code->get<double>());
}

bool codeIs(const Json& body, qint64 expected) { return numericCode(body) == expected; }

// The first of the keys whose text is not empty, else the fallback.
QString messageOf(const Json& body, std::initializer_list<const char*> keys,
                  const QString& fallback) {
  return jsonFirstText(body, keys, JsonText::nonEmpty).value_or(fallback);
}

const Json* dataObjectOf(const Json& body) {
  const Json* data = mapMemberOf(body, "data");
  return data != nullptr && data->is_object() ? data : nullptr;
}

bool isAccountSuccess(const HttpResponse& reply) {
  return reply.statusCode == 200 && codeIs(reply.data, 0) && dataObjectOf(reply.data) != nullptr;
}

// The user of a sign-in reply: its "user" object, else the data itself.
const Json& profileObject(const Json& data) {
  const Json* user = mapMemberOf(data, "user");
  return user != nullptr && user->is_object() ? *user : data;
}

// The user of a profile reply: the "user" object inside "data" when that is
// a non-empty object, else "data" (an empty object when it is none).
Json userFromResponse(const Json& reply) {
  const Json* data = dataObjectOf(reply);
  if (data == nullptr) return Json::object();
  const Json* user = mapMemberOf(*data, "user");
  if (user != nullptr && user->is_object() && !user->empty()) return *user;
  return *data;
}

// {"user_id", "name", "nickname", "avatar", "is_vip", "vip_expires_at",
// "created_at", "invite_code", "token"}, each as the reply holds it (null
// when absent); "user_id" as text.
Json signInResult(const Json& data) {
  const Json& user = profileObject(data);
  const auto valueOf = [](const Json& map, const char* key) {
    const Json* value = mapMemberOf(map, key);
    return value != nullptr ? *value : Json();
  };
  Json result = Json::object();
  const Json* id = mapMemberOf(user, "id");
  const std::optional<QString> idText = id != nullptr ? jsonTextForm(*id) : std::nullopt;
  result["user_id"] = idText ? Json(idText->toStdString()) : Json();
  for (const char* key :
       {"name", "nickname", "avatar", "is_vip", "vip_expires_at", "created_at", "invite_code"}) {
    result[key] = valueOf(user, key);
  }
  result["token"] = valueOf(data, "access_token");
  return result;
}

// ---- requests ----

// Every status below 500 is a reply the operation reads itself.
RequestOptions replyRequest(const char* method, const char* path) {
  RequestOptions options;
  options.method = QString::fromLatin1(method);
  options.path = QString::fromLatin1(path);
  options.validateStatus = [](int status) { return status < 500; };
  return options;
}

RequestOptions jsonRequest(const char* method, const char* path, Json body) {
  RequestOptions options = replyRequest(method, path);
  options.body = std::move(body);
  options.headers.set(QStringLiteral("Content-Type"), QStringLiteral("application/json"));
  options.headers.set(QStringLiteral("Accept"), QStringLiteral("application/json"));
  return options;
}

RequestOptions loginRequest(const QString& name, const QString& password, const QString& deviceId) {
  Json body = Json::object();
  body["name"] = name.toStdString();
  body["password"] = password.toStdString();
  body["device_type"] = "desktop";
  body["device_id"] = deviceId.toStdString();
  RequestOptions options = jsonRequest("POST", "/api/auth/login", std::move(body));
  options.headers.set(QStringLiteral("X-Device-Type"), QStringLiteral("desktop"));
  options.headers.set(QStringLiteral("X-Device-ID"), deviceId);
  return options;
}

RequestOptions registerRequest(const RegistrationForm& form) {
  Json body = Json::object();
  body["name"] = form.name.toStdString();
  body["password"] = form.password.toStdString();
  body["password_confirmation"] = form.passwordConfirmation.toStdString();
  if (!form.nickname.isEmpty()) body["nickname"] = form.nickname.toStdString();
  if (!form.email.isEmpty()) body["email"] = form.email.toStdString();
  if (!form.inviteCode.isEmpty())
    body["invite_code"] = form.inviteCode.toUpper().trimmed().toStdString();
  if (!form.captchaId.isEmpty()) {
    body["captcha_id"] = form.captchaId.toStdString();
    body["captcha_angle"] = form.captchaAngle;
    body["captcha_track"] = form.captchaTrack;
  }
  return jsonRequest("POST", "/api/auth/register", std::move(body));
}

RequestOptions createQrRequest(const QString& deviceId) {
  Json body = Json::object();
  body["tv_device_id"] = deviceId.toStdString();
  body["device_name"] = "PC客户端";
  body["platform"] = "pc";
  return jsonRequest("POST", "/api/auth/tv/qrcode/create", std::move(body));
}

RequestOptions qrStatusRequest(const QString& qrToken) {
  RequestOptions options = replyRequest("GET", "/api/auth/tv/qrcode/status");
  options.query = {{QStringLiteral("qr_token"), qrToken}};
  options.headers.set(QStringLiteral("Accept"), QStringLiteral("application/json"));
  return options;
}

RequestOptions profileRequest(const char* path, const char* key, const QString& value) {
  Json body = Json::object();
  body[key] = value.toStdString();
  RequestOptions options = replyRequest("PUT", path);
  options.body = std::move(body);
  return options;
}

RequestOptions passwordRequest(const QString& oldPassword, const QString& newPassword,
                               const QString& confirmation) {
  Json body = Json::object();
  body["old_password"] = oldPassword.toStdString();
  body["new_password"] = newPassword.toStdString();
  body["new_password_confirmation"] = confirmation.toStdString();
  RequestOptions options = replyRequest("PUT", "/api/user/password");
  options.body = std::move(body);
  return options;
}

// ---- failures ----

void printAccountLine(const QString& line) { qDebug().noquote() << line; }

QString masked(const QString& text) { return DiagnosticLogService::sanitizeForLog(text); }

// The client's text of a failure, as sign-in and registration pass it on.
QString clientFailureText(const HttpError& error) {
  return QString::fromUtf8(error.what()).remove(QStringLiteral("Exception: "));
}

const Json* replyObjectOf(const HttpError& error) {
  if (!error.response() || !error.response()->data.is_object()) return nullptr;
  return &error.response()->data;
}

// The failure text of the account calls: "msg", else "message", else the fallback.
QString accountFailureText(const Json& body, const char* fallback) {
  return messageOf(body, {"msg", "message"}, QString::fromUtf8(fallback));
}

// The QR calls read "message" first.
QString qrFailureText(const Json& body, const char* fallback) {
  return messageOf(body, {"message", "msg"}, QString::fromUtf8(fallback));
}

// A reply of 200 and "code" 0.
bool isAccepted(const HttpResponse& reply) {
  return reply.statusCode == 200 && codeIs(reply.data, 0);
}

// The QR calls: the reply's message when the failure carries a JSON object,
// else the network text.
[[noreturn]] void throwQrFailure(std::exception_ptr failure, const char* fallback) {
  try {
    std::rethrow_exception(failure);
  } catch (const HttpError& error) {
    const Json* body = replyObjectOf(error);
    if (body == nullptr) throw platform::Error(kNetworkError);
    throw platform::Error(qrFailureText(*body, fallback));
  }
}

QString loginFailureText(const HttpResponse& reply) {
  const Json& body = reply.data;
  if (!body.is_object()) {
    return reply.statusCode == 200 ? QStringLiteral("登录失败") : QStringLiteral("未知错误");
  }
  switch (numericCode(body).value_or(-1)) {
    case 4016:
      return QStringLiteral("您的账号已被封禁，如有疑问请联系客服");
    case 4017:
      return QStringLiteral("用户名或密码不正确");
    case 4018:
      return QStringLiteral("用户名和密码不能为空");
    case 4011:
      return QStringLiteral("非法请求，请重新登录");
    default:
      return messageOf(body, {"msg", "message"}, QStringLiteral("登录失败"));
  }
}

QString registerFailureText(const HttpResponse& reply) {
  if (reply.statusCode == 200) {
    return messageOf(reply.data, {"msg", "message"}, QStringLiteral("注册失败"));
  }
  return messageOf(reply.data, {"msg"}, QStringLiteral("未知错误"));
}

// Writes the "[Login] " lines of a client failure and gives what the caller
// raises: the client's text for a client failure, the failure itself else.
std::exception_ptr reportLoginRequestFailure(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const HttpError& error) {
    const QString message = QString::fromUtf8(error.what());
    printAccountLine(QStringLiteral("[Login] ") + HttpError::kindName(error.kind()) +
                     QStringLiteral(": ") +
                     masked(message.isEmpty() ? clientFailureText(error) : message));
    const QString body = error.response() ? QString::fromUtf8(error.response()->body) : QString();
    printAccountLine(QStringLiteral("[Login] 响应: ") + masked(body));
    return std::make_exception_ptr(platform::Error(clientFailureText(error)));
  } catch (...) {
    printAccountLine(QStringLiteral("[Login] Error: ") + masked(platform::errorText(failure)));
    return failure;
  }
}

std::exception_ptr passOnClientFailure(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const HttpError& error) {
    return std::make_exception_ptr(platform::Error(clientFailureText(error)));
  } catch (...) {
    return failure;
  }
}

// The tokens of a password change's reply "data" ("" when absent).
struct RenewedTokens {
  QString accessToken;
  QString refreshToken;

  static RenewedTokens of(const Json& body) {
    const Json* data = dataObjectOf(body);
    if (data == nullptr) return {};
    return {firstTextField(*data, {"access_token"}), firstTextField(*data, {"refresh_token"})};
  }
};

// The object items of the reply's "categories" (none when it is no list).
Json avatarCategories(const Json& body) {
  Json categories = Json::array();
  const Json* data = dataObjectOf(body);
  const Json* list = data != nullptr ? mapMemberOf(*data, "categories") : nullptr;
  if (list == nullptr || !list->is_array()) return categories;
  for (const Json& item : *list) {
    if (item.is_object()) categories.push_back(item);
  }
  return categories;
}

// What a profile reply changes: only the fields whose keys it holds
// (whatever their value).
struct ProfileFields {
  std::optional<QString> userId;
  std::optional<QString> nickname;
  std::optional<QString> avatar;
  std::optional<bool> vip;
  std::optional<QString> vipExpire;

  static ProfileFields of(const Json& reply, const std::optional<QString>& currentUserId) {
    const Json user = userFromResponse(reply);
    ProfileFields fields;
    if (hasKey(user, "id") || hasKey(user, "user_id")) {
      const Json* id = jsonFirstPresent(user, {"id", "user_id"});
      fields.userId = id != nullptr ? jsonTextForm(*id) : currentUserId;
    }
    if (hasKey(user, "nickname") || hasKey(user, "name")) {
      fields.nickname = firstTextField(user, {"nickname", "name"});
    }
    if (hasKey(user, "avatar") || hasKey(user, "avatar_url")) {
      fields.avatar = firstTextField(user, {"avatar", "avatar_url"});
    }
    if (hasKey(user, "is_vip") || hasKey(user, "vip")) {
      fields.vip = isTrueField(user, "is_vip") || isTrueField(user, "vip");
    }
    if (hasKey(user, "vip_expires_at") || hasKey(user, "expire_time")) {
      fields.vipExpire = firstTextField(user, {"vip_expires_at", "expire_time"});
    }
    return fields;
  }

  // The stored keys of the fields present, in this order.
  std::vector<std::pair<const char*, Json>> preferenceWrites() const {
    std::vector<std::pair<const char*, Json>> writes;
    if (userId) writes.emplace_back("auth_user_id", userId->toStdString());
    if (nickname) writes.emplace_back("auth_nickname", nickname->toStdString());
    if (avatar) writes.emplace_back("auth_avatar", avatar->toStdString());
    if (vip) writes.emplace_back("auth_is_vip", *vip);
    if (vipExpire) writes.emplace_back("auth_vip_expire", vipExpire->toStdString());
    return writes;
  }
};

}  // namespace

// The fields of a sign-in reply's data that the session keeps.
struct AuthService::SignInFields {
  QString accessToken;
  QString refreshToken;
  QString userId;
  QString nickname;
  QString avatar;
  bool vip = false;
  QString vipExpire;

  static SignInFields of(const Json& data) {
    const Json* user = mapMemberOf(data, "user");
    const bool hasUser = user != nullptr && user->is_object();
    const Json& profile = profileObject(data);
    SignInFields fields;
    fields.accessToken = firstTextField(data, {"access_token", "token"});
    fields.refreshToken = firstTextField(data, {"refresh_token"});
    fields.userId = hasUser ? firstTextField(*user, {"id", "user_id"})
                            : firstTextField(data, {"user_id", "id"});
    fields.nickname = firstTextField(profile, {"nickname", "name"});
    fields.avatar = firstTextField(profile, {"avatar"});
    fields.vip = isTrueField(profile, "is_vip") || isTrueField(profile, "vip");
    fields.vipExpire = firstTextField(profile, {"vip_expires_at", "expire_time"});
    return fields;
  }

  // The stored session, in the order it is written; tokens protected.
  std::vector<std::pair<const char*, Json>> preferenceWrites(
      const QString& sessionId, const TokenProtector& protector) const {
    const auto storedForm = [&protector](const QString& token) {
      return token.isEmpty() ? Json("") : Json(protector.protect(token).toStdString());
    };
    return {
        {"auth_session_id", sessionId.toStdString()},
        {"auth_token", storedForm(accessToken)},
        {"auth_refresh_token", storedForm(refreshToken)},
        {"auth_user_id", userId.toStdString()},
        {"auth_nickname", nickname.toStdString()},
        {"auth_avatar", avatar.toStdString()},
        {"auth_is_vip", vip},
        {"auth_vip_expire", vipExpire.toStdString()},
    };
  }
};

HttpClient& AuthService::httpClient() const {
  if (client_ == nullptr) throw platform::StateError("网络服务尚未初始化");
  return *client_;
}

QCoro::Task<void> AuthService::writePreference(const char* key, Json value) {
  std::string name = key;
  co_await preferences_.set(std::move(name), std::move(value));
}

void AuthService::requireOwnerCurrent(const AuthSession& owner) const {
  if (!isCurrent(owner)) throw platform::Error(kSessionChanged);
}

QCoro::Task<void> AuthService::writeOwnedPreference(const char* key, Json value,
                                                    AuthSession owner) {
  const AliveToken alive = lifetime_.token();
  requireOwnerCurrent(owner);
  std::string name = key;
  const bool written = co_await preferences_.set(std::move(name), std::move(value), owner);
  requireAccountAlive(alive);
  if (!written) throw platform::Error(kSessionChanged);
  requireOwnerCurrent(owner);
}

// ---- saving a sign-in ----

QCoro::Task<bool> AuthService::saveLoginFromResponse(Json data, std::function<bool()> stillValid) {
  const SignInFields fields = SignInFields::of(data);
  std::function<QCoro::Task<bool>()> action = [this, fields, stillValid]() {
    return saveLoginUnlocked(fields, stillValid);
  };
  co_return co_await withTokenLock<bool>(std::move(action));
}

QCoro::Task<bool> AuthService::saveLoginUnlocked(SignInFields fields,
                                                 std::function<bool()> stillValid) {
  const AliveToken alive = lifetime_.token();
  co_await freshView();
  requireAccountAlive(alive);
  if (!stillValid()) co_return false;

  // Memory takes each value only once the store has it, so a failed write
  // leaves the two alike (owner checks compare them).
  const QString sessionId = newSessionId();
  const std::vector<std::pair<const char*, Json>> writes =
      fields.preferenceWrites(sessionId, protector_);
  std::size_t stored = 0;
  std::exception_ptr failure;
  try {
    for (const auto& [key, value] : writes) {
      co_await writePreference(key, value);
      requireAccountAlive(alive);
      rememberSignInField(key, fields, sessionId);
      ++stored;
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    if (alive && stored > 0) announcePartialCredentialChange();
    std::rethrow_exception(failure);
  }
  bumpAuthStateVersion();
  broadcast(fields.accessToken, fields.refreshToken);
  co_return true;
}

void AuthService::rememberSignInField(std::string_view key, const SignInFields& fields,
                                      const QString& sessionId) {
  if (key == "auth_session_id") sessionId_ = sessionId;
  if (key == "auth_token") accessToken_ = fields.accessToken;
  if (key == "auth_refresh_token") refreshToken_ = fields.refreshToken;
  if (key == "auth_user_id") userId_ = fields.userId;
  if (key == "auth_nickname") nickname_ = fields.nickname;
  if (key == "auth_avatar") avatar_ = fields.avatar;
  if (key == "auth_is_vip") vipFlag_ = fields.vip;
  if (key == "auth_vip_expire") vipExpire_ = fields.vipExpire;
}

// ---- sign-in and registration ----

QCoro::Task<Json> AuthService::login(QString name, QString password) {
  const AliveToken alive = lifetime_.token();
  const std::int64_t generation = ++authRequestGeneration_;
  HttpClient& client = httpClient();
  const QString deviceId = co_await getDeviceId();
  requireAccountAlive(alive);
  printAccountLine(QStringLiteral("[Login] 登录请求开始, device_type=desktop"));

  HttpResponse reply;
  std::exception_ptr failure;
  try {
    reply = co_await client.request(loginRequest(name, password, deviceId));
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) std::rethrow_exception(reportLoginRequestFailure(failure));
  requireAccountAlive(alive);
  printAccountLine(QStringLiteral("[Login] 状态码: %1").arg(reply.statusCode));
  printAccountLine(QStringLiteral("[Login] 响应: ") + masked(QString::fromUtf8(reply.body)));

  try {
    if (!isAccountSuccess(reply)) throw platform::Error(loginFailureText(reply));
    const Json data = *dataObjectOf(reply.data);
    const std::function<bool()> stillValid = [this, alive, generation] {
      return alive && isRequestValid(generation);
    };
    const bool saved = co_await saveLoginFromResponse(data, stillValid);
    requireAccountAlive(alive);
    if (!saved) throw platform::Error(kLoginVoided);
    if (background_) background_->startAfterSignIn();
    co_return signInResult(data);
  } catch (...) {
    failure = std::current_exception();
  }
  std::rethrow_exception(reportLoginRequestFailure(failure));
}

QCoro::Task<Json> AuthService::registerAccount(RegistrationForm form) {
  const AliveToken alive = lifetime_.token();
  const std::int64_t generation = ++authRequestGeneration_;
  HttpClient& client = httpClient();
  HttpResponse reply;
  std::exception_ptr failure;
  try {
    reply = co_await client.request(registerRequest(form));
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) std::rethrow_exception(passOnClientFailure(failure));
  requireAccountAlive(alive);

  if (reply.statusCode == 200 && codeIs(reply.data, 4001)) {
    Json needCaptcha = Json::object();
    needCaptcha["_need_captcha"] = true;
    co_return needCaptcha;
  }
  if (!isAccountSuccess(reply)) throw platform::Error(registerFailureText(reply));
  const Json data = *dataObjectOf(reply.data);
  const std::function<bool()> stillValid = [this, alive, generation] {
    return alive && isRequestValid(generation);
  };
  const bool saved = co_await saveLoginFromResponse(data, stillValid);
  requireAccountAlive(alive);
  if (!saved) throw platform::Error(kRegisterVoided);
  co_return signInResult(data);
}

// ---- QR sign-in ----

QCoro::Task<Json> AuthService::createQrCode() {
  const AliveToken alive = lifetime_.token();
  HttpClient& client = httpClient();
  const QString deviceId = co_await getDeviceId();
  requireAccountAlive(alive);
  HttpResponse reply;
  std::exception_ptr failure;
  try {
    reply = co_await client.request(createQrRequest(deviceId));
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) throwQrFailure(failure, "生成二维码失败");
  if (!isAccountSuccess(reply)) throw platform::Error(qrFailureText(reply.data, "生成二维码失败"));
  co_return *dataObjectOf(reply.data);
}

QCoro::Task<Json> AuthService::checkQrCodeStatus(QString qrToken,
                                                 std::function<bool()> stillValid) {
  const AliveToken alive = lifetime_.token();
  HttpClient& client = httpClient();
  HttpResponse reply;
  std::exception_ptr failure;
  try {
    reply = co_await client.request(qrStatusRequest(qrToken));
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) throwQrFailure(failure, "查询状态失败");
  requireAccountAlive(alive);
  if (!isAccountSuccess(reply)) throw platform::Error(qrFailureText(reply.data, "查询状态失败"));
  const Json data = *dataObjectOf(reply.data);
  const Json* status = mapMemberOf(data, "status");
  const Json* accessToken = mapMemberOf(data, "access_token");
  const bool confirmed = status != nullptr && *status == Json("confirmed") &&
                         accessToken != nullptr && !accessToken->is_null();
  if (!confirmed || !stillValid()) co_return data;
  const bool saved = co_await saveLoginFromResponse(data, stillValid);
  requireAccountAlive(alive);
  // Saved is signed in, even when the code ran out during the save.
  if (saved && background_) background_->startAfterSignIn();
  co_return data;
}

// ---- sign-out ----

QCoro::Task<void> AuthService::logout() {
  const AliveToken alive = lifetime_.token();
  ++authRequestGeneration_;
  const AuthSession session = currentSession();
  if (client_ != nullptr) {
    RequestOptions options;
    options.method = QStringLiteral("POST");
    options.path = QStringLiteral("/api/auth/logout");
    options.validateStatus = [](int) { return true; };
    try {
      co_await client_->request(std::move(options));
    } catch (...) {
      // The local session ends whatever the service says.
    }
    requireAccountAlive(alive);
  }
  const bool cleared = co_await clearSessionIfCurrent(session);
  requireAccountAlive(alive);
  if (cleared) co_return;
  // The store holds another session: another window signed out or in
  // meanwhile. This window follows the store; a sign-in still stored was not
  // ended here, and the caller must not say it was.
  co_await reloadFromStorage(true);
  requireAccountAlive(alive);
  if (isLoggedIn()) throw platform::StateError("the sign-out found another session stored");
}

// ---- password and profile ----

QCoro::Task<void> AuthService::changePassword(QString oldPassword, QString newPassword,
                                              QString newPasswordConfirmation) {
  if (!isLoggedIn()) throw platform::Error(kSignInFirst);
  const AliveToken alive = lifetime_.token();
  const AuthSession owner = currentSession();
  const HttpResponse reply = co_await httpClient().request(
      passwordRequest(oldPassword, newPassword, newPasswordConfirmation));
  requireAccountAlive(alive);
  if (!isAccepted(reply)) throw platform::Error(accountFailureText(reply.data, "修改密码失败"));
  requireOwnerCurrent(owner);
  const RenewedTokens tokens = RenewedTokens::of(reply.data);
  std::function<QCoro::Task<void>()> action = [this, tokens, owner]() {
    return saveRenewedTokensIfCurrent(tokens.accessToken, tokens.refreshToken, owner);
  };
  co_await withTokenLock<void>(std::move(action));
}

// Under the lock, against the stored session: another window may have
// signed out or in while the request ran.
QCoro::Task<void> AuthService::saveRenewedTokensIfCurrent(QString accessToken,
                                                          QString refreshToken,
                                                          AuthSession owner) {
  const AliveToken alive = lifetime_.token();
  const bool current = co_await verifySessionCurrent(owner);
  requireAccountAlive(alive);
  if (!current) throw platform::Error(kSessionChanged);
  co_await saveTokensUnlocked(std::move(accessToken), std::move(refreshToken));
}

QCoro::Task<Json> AuthService::getDefaultAvatars() {
  const AliveToken alive = lifetime_.token();
  const HttpResponse reply =
      co_await httpClient().request(replyRequest("GET", "/api/user/default-avatars"));
  requireAccountAlive(alive);
  if (!isAccepted(reply)) throw platform::Error(accountFailureText(reply.data, "获取头像列表失败"));
  co_return avatarCategories(reply.data);
}

QCoro::Task<void> AuthService::updateAvatar(QString avatarUrl) {
  if (!isLoggedIn()) throw platform::Error(kSignInFirst);
  const AliveToken alive = lifetime_.token();
  const AuthSession owner = currentSession();
  const HttpResponse reply =
      co_await httpClient().request(profileRequest("/api/user/avatar", "avatar_url", avatarUrl));
  requireAccountAlive(alive);
  if (!isAccepted(reply)) throw platform::Error(accountFailureText(reply.data, "更新头像失败"));
  co_await saveProfileFields(reply.data, owner);
  requireAccountAlive(alive);
  co_await writeOwnedPreference("auth_avatar", avatarUrl.toStdString(), owner);
  requireAccountAlive(alive);
  avatar_ = avatarUrl;
  bumpAuthStateVersion();
}

QCoro::Task<void> AuthService::updateNickname(QString nickname) {
  if (!isLoggedIn()) throw platform::Error(kSignInFirst);
  const AliveToken alive = lifetime_.token();
  const AuthSession owner = currentSession();
  const HttpResponse reply =
      co_await httpClient().request(profileRequest("/api/user/profile", "nickname", nickname));
  requireAccountAlive(alive);
  if (!isAccepted(reply)) throw platform::Error(accountFailureText(reply.data, "修改昵称失败"));
  co_await saveProfileFields(reply.data, owner);
  requireAccountAlive(alive);
  co_await writeOwnedPreference("auth_nickname", nickname.toStdString(), owner);
  requireAccountAlive(alive);
  nickname_ = nickname;
  emit userProfileChanged();
}

QCoro::Task<void> AuthService::saveProfileFields(Json reply, AuthSession owner) {
  const AliveToken alive = lifetime_.token();
  requireOwnerCurrent(owner);
  const ProfileFields fields = ProfileFields::of(reply, userId_);
  const std::vector<std::pair<const char*, Json>> writes = fields.preferenceWrites();
  for (const auto& [key, value] : writes) {
    co_await writeOwnedPreference(key, value, owner);
    requireAccountAlive(alive);
  }
  if (fields.userId) userId_ = fields.userId;
  if (fields.nickname) nickname_ = fields.nickname;
  if (fields.avatar) avatar_ = fields.avatar;
  if (fields.vip) vipFlag_ = *fields.vip;
  if (fields.vipExpire) vipExpire_ = fields.vipExpire;
}

}  // namespace vorn
