// Accounts: sign-in, registration, QR sign-in, tokens, captchas and profile.
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

#include "support/catalogue/account_store.h"
#include "support/catalogue/api_reply.h"
#include "support/catalogue/catalogue_endpoints.h"
#include "support/catalogue/json_values.h"
#include "support/catalogue/password_hasher.h"
#include "support/catalogue/service_catalogue.h"

namespace vorn::testing::catalogue_endpoints {
namespace {

using Json = vorn::Json;
using api_reply::failure;
using api_reply::ok;
using json_values::text;
using json_values::utf8;
namespace codes = api_reply::codes;

constexpr int kMinPasswordLength = 6;
constexpr int kMaxNicknameLength = 12;

bool validName(const QString& name) {
  static const QRegularExpression pattern(
      QStringLiteral("^[A-Za-z0-9_\\x{4e00}-\\x{9fff}]{2,20}$"));
  return pattern.match(name).hasMatch();
}

bool validEmail(const QString& address) {
  static const QRegularExpression pattern(
      QStringLiteral("^[A-Za-z0-9_.+-]+@[A-Za-z0-9-]+(\\.[A-Za-z0-9-]+)+$"));
  return pattern.match(address).hasMatch();
}

QString bearerToken(const RecordedRequest& request) {
  const QString value = QString::fromUtf8(request.header("Authorization")).trimmed();
  if (!value.startsWith(QStringLiteral("bearer "), Qt::CaseInsensitive)) return {};
  return value.mid(7).trimmed();
}

Json tokenData(const TokenPair& tokens) {
  Json data = Json::object();
  data["access_token"] = utf8(tokens.accessToken);
  data["refresh_token"] = utf8(tokens.refreshToken);
  data["token_type"] = "Bearer";
  data["expires_in"] = tokens.expiresIn;
  return data;
}

FakeReply login(ServiceCatalogue& catalogue, const ApiRequest& request) {
  const Json body = request.body().value_or(Json::object());
  Account* account = nullptr;
  switch (
      catalogue.accounts().checkPassword(text(body, "name"), text(body, "password"), &account)) {
    case AccountStore::PasswordCheck::missingCredentials:
      return failure(200, codes::missingCredentials, QStringLiteral("用户名和密码不能为空"));
    case AccountStore::PasswordCheck::wrongPassword:
      return failure(200, codes::wrongPassword, QStringLiteral("用户名或密码不正确"));
    case AccountStore::PasswordCheck::banned:
      return failure(403, codes::accountBanned,
                     QStringLiteral("您的账号已被封禁，如有疑问请联系客服"));
    case AccountStore::PasswordCheck::ok:
      break;
  }
  const TokenPair tokens = catalogue.accounts().issueTokens(account->id);
  return ok(catalogue.accounts().signInData(*account, tokens), QStringLiteral("登录成功"));
}

std::optional<FakeReply> registrationRefusal(ServiceCatalogue& catalogue, const Json& body) {
  const QString name = text(body, "name").trimmed();
  const QString password = text(body, "password");
  if (name.isEmpty() || password.isEmpty() || text(body, "password_confirmation").isEmpty()) {
    return api_reply::invalid(QStringLiteral("请填写完整的注册信息"));
  }
  if (password.size() < kMinPasswordLength) {
    return api_reply::invalid(QStringLiteral("密码长度不能少于6位"));
  }
  if (password != text(body, "password_confirmation")) {
    return api_reply::invalid(QStringLiteral("两次输入的密码不一致"));
  }
  if (!validName(name)) {
    return api_reply::invalid(QStringLiteral("用户名需为2到20位字母、数字、下划线或汉字"));
  }
  if (catalogue.accounts().accountByName(name)) {
    return api_reply::invalid(QStringLiteral("用户名已被注册"));
  }
  const QString email = text(body, "email").trimmed();
  if (!email.isEmpty() && !validEmail(email)) {
    return api_reply::invalid(QStringLiteral("邮箱格式不正确"));
  }
  const QString invite = text(body, "invite_code").trimmed();
  if (!invite.isEmpty() && !catalogue.accounts().inviteCodeExists(invite)) {
    return api_reply::invalid(QStringLiteral("邀请码无效"));
  }
  return std::nullopt;
}

FakeReply registerAccount(ServiceCatalogue& catalogue, const ApiRequest& request) {
  const Json body = request.body().value_or(Json::object());
  if (auto refused = registrationRefusal(catalogue, body)) return *refused;
  if (catalogue.registrationNeedsCaptcha()) {
    const QString captchaId = text(body, "captcha_id").trimmed();
    if (captchaId.isEmpty()) {
      return failure(200, codes::searchCaptchaRequired, QStringLiteral("请先完成安全验证"));
    }
    const auto angle = json_values::integer(body.value("captcha_angle", Json()));
    const auto verdict = catalogue.captchas().verify(captchaId, angle.value_or(-1000),
                                                     body.value("captcha_track", Json()));
    if (verdict != RotateCaptchaStore::Verdict::passed) {
      return failure(200, codes::captchaFailed, QStringLiteral("验证码已失效，请重新注册"));
    }
  }
  Account& account = catalogue.accounts().addAccount(
      text(body, "name").trimmed(), text(body, "password"), text(body, "nickname").trimmed());
  account.email = text(body, "email").trimmed();
  const TokenPair tokens = catalogue.accounts().issueTokens(account.id);
  return ok(catalogue.accounts().signInData(account, tokens), QStringLiteral("注册成功"));
}

FakeReply refresh(ServiceCatalogue& catalogue, const ApiRequest& request) {
  const Json body = request.body().value_or(Json::object());
  const AccountStore::Refresh result =
      catalogue.accounts().refresh(text(body, "refresh_token").trimmed());
  if (result.state != TokenState::valid || !result.tokens)
    return api_reply::tokenRefusal(result.state);
  return ok(tokenData(*result.tokens), QStringLiteral("刷新成功"));
}

FakeReply createQrCode(ServiceCatalogue& catalogue, const ApiRequest& request) {
  const Json body = request.body().value_or(Json::object());
  const AccountStore::QrCode code = catalogue.accounts().createQrCode(text(body, "tv_device_id"));
  Json data = Json::object();
  data["qr_token"] = utf8(code.token);
  data["qr_content"] =
      utf8(catalogue.baseUrl() + QStringLiteral("/qr/confirm?qr_token=") + code.token);
  data["expires_in"] = code.expiresIn;
  return ok(data);
}

FakeReply qrStatus(ServiceCatalogue& catalogue, const ApiRequest& request) {
  const auto data =
      catalogue.accounts().qrStatus(request.query(QStringLiteral("qr_token")).trimmed());
  if (!data) return api_reply::notFound(QStringLiteral("二维码不存在"));
  return ok(*data);
}

FakeReply html(const QString& body, int status = 200) {
  return FakeReply::text(body.toUtf8(), status, "text/html; charset=utf-8");
}

QString escaped(const QString& text) { return text.toHtmlEscaped(); }

// The phone's side of the QR sign-in, as a small web page: opening the code's
// address shows a form; sending it with a name and password confirms the code.
FakeReply qrConfirmPage(ServiceCatalogue& catalogue, const ApiRequest& request) {
  const QString page = QStringLiteral(
      "<!doctype html><html lang=\"zh\"><head><meta "
      "charset=\"utf-8\"><title>扫码登录</title></head>"
      "<body style=\"font-family:sans-serif;padding:24px\"><h1>澜屿视频 · "
      "扫码登录</h1><p>%1</p>%2</body></html>");
  if (request.http.method == "GET") {
    const QString token = request.query(QStringLiteral("qr_token")).trimmed();
    if (!catalogue.accounts().scanQrCode(token)) {
      return html(page.arg(QStringLiteral("二维码已失效，请在电脑上刷新。"), QString()), 410);
    }
    const QString form = QStringLiteral(
                             "<form method=\"post\" action=\"/qr/confirm\"><input type=\"hidden\" "
                             "name=\"qr_token\" value=\"%1\">"
                             "<p><input name=\"name\" placeholder=\"用户名\"></p><p><input "
                             "name=\"password\" type=\"password\" "
                             "placeholder=\"密码\"></p><p><button name=\"action\" "
                             "value=\"confirm\">确认登录</button> "
                             "<button name=\"action\" value=\"cancel\">取消</button></p></form>")
                             .arg(escaped(token));
    return html(page.arg(QStringLiteral("确认在电脑上登录？"), form));
  }
  const QUrlQuery form(
      QString::fromUtf8(request.http.body).replace(QLatin1Char('+'), QLatin1Char(' ')));
  const QString token = form.queryItemValue(QStringLiteral("qr_token"), QUrl::FullyDecoded);
  if (form.queryItemValue(QStringLiteral("action")) == QStringLiteral("cancel")) {
    catalogue.accounts().cancelQrCode(token);
    return html(page.arg(QStringLiteral("已取消登录。"), QString()));
  }
  Account* account = nullptr;
  const auto check = catalogue.accounts().checkPassword(
      form.queryItemValue(QStringLiteral("name"), QUrl::FullyDecoded),
      form.queryItemValue(QStringLiteral("password"), QUrl::FullyDecoded), &account);
  if (check != AccountStore::PasswordCheck::ok) {
    return html(page.arg(QStringLiteral("用户名或密码不正确。"), QString()), 403);
  }
  if (!catalogue.accounts().confirmQrCode(token, account->id)) {
    return html(page.arg(QStringLiteral("二维码已失效，请在电脑上刷新。"), QString()), 410);
  }
  return html(page.arg(QStringLiteral("已确认，电脑端将自动登录。"), QString()));
}

FakeReply verifySearchCaptcha(ServiceCatalogue& catalogue, const ApiRequest& request) {
  const Json body = request.body().value_or(Json::object());
  const auto angle = json_values::integer(body.value("angle", Json()));
  const auto verdict = catalogue.captchas().verify(
      text(body, "captcha_id").trimmed(), angle.value_or(-1000), body.value("track", Json()));
  if (verdict != RotateCaptchaStore::Verdict::passed) {
    return failure(200, codes::captchaFailed, QStringLiteral("验证失败，请重试"));
  }
  Json data = Json::object();
  data["search_token"] = utf8(catalogue.captchas().issueSearchToken());
  data["expires_in"] = catalogue.captchas().searchTokenLifetime();
  return ok(data, QStringLiteral("验证成功"));
}

FakeReply vipStatus(ServiceCatalogue& catalogue, const ApiRequest& request) {
  const QDateTime now = catalogue.clock().now();
  const Account& account = *request.user;
  Json data = Json::object();
  const bool vip = account.isVip(now);
  data["is_vip"] = account.vipFlag(now);
  data["vip_expires_at"] = account.vipExpiresAt.isValid()
                               ? Json(utf8(json_values::isoTime(account.vipExpiresAt)))
                               : Json();
  data["vip_level"] = vip ? 1 : 0;
  data["remaining_days"] = vip ? now.daysTo(account.vipExpiresAt) : 0;
  return ok(data);
}

Json userData(ServiceCatalogue& catalogue, const Account& account) {
  Json data = Json::object();
  data["user"] = catalogue.accounts().userJson(account);
  return data;
}

FakeReply updateProfile(ServiceCatalogue& catalogue, const ApiRequest& request) {
  const Json body = request.body().value_or(Json::object());
  const QString nickname = text(body, "nickname").trimmed();
  const qsizetype length = nickname.toUcs4().size();
  if (length < 1 || length > kMaxNicknameLength) {
    return api_reply::invalid(QStringLiteral("昵称长度需为1到12个字符"));
  }
  request.user->nickname = nickname;
  return ok(userData(catalogue, *request.user), QStringLiteral("昵称已更新"));
}

FakeReply updateAvatar(ServiceCatalogue& catalogue, const ApiRequest& request) {
  const Json body = request.body().value_or(Json::object());
  const QUrl url(text(body, "avatar_url").trimmed(), QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || url.host().isEmpty() ||
      (scheme != QStringLiteral("http") && scheme != QStringLiteral("https"))) {
    return api_reply::invalid(QStringLiteral("头像地址无效"));
  }
  request.user->avatar = url.toString();
  return ok(userData(catalogue, *request.user), QStringLiteral("头像已更新"));
}

FakeReply changePassword(ServiceCatalogue& catalogue, const ApiRequest& request) {
  const Json body = request.body().value_or(Json::object());
  const QString newPassword = text(body, "new_password");
  if (!catalogue.accounts().passwordMatches(*request.user, text(body, "old_password"))) {
    return api_reply::invalid(QStringLiteral("当前密码不正确"));
  }
  if (newPassword.size() < kMinPasswordLength) {
    return api_reply::invalid(QStringLiteral("密码长度不能少于6位"));
  }
  if (newPassword != text(body, "new_password_confirmation")) {
    return api_reply::invalid(QStringLiteral("两次输入的密码不一致"));
  }
  const TokenPair tokens = catalogue.accounts().changePassword(request.user->id, newPassword);
  return ok(tokenData(tokens), QStringLiteral("密码已修改"));
}

FakeReply setSecurityQuestions(ServiceCatalogue& catalogue, const ApiRequest& request) {
  const Json body = request.body().value_or(Json::object());
  if (!catalogue.accounts().passwordMatches(*request.user,
                                            text(body, "currentPassword").trimmed())) {
    return api_reply::invalid(QStringLiteral("当前密码不正确"));
  }
  const Json& questions = body.value("questions", Json());
  if (!questions.is_array() || questions.empty()) {
    return api_reply::invalid(QStringLiteral("请填写安全问题和答案"));
  }
  for (const Json& entry : questions) {
    if (text(entry, "question").trimmed().isEmpty() || text(entry, "answer").trimmed().isEmpty()) {
      return api_reply::invalid(QStringLiteral("请填写安全问题和答案"));
    }
  }
  const Json& first = questions.front();
  request.user->securityQuestion = text(first, "question").trimmed();
  request.user->securityAnswerHash = PasswordHasher::hash(text(first, "answer").trimmed());
  Json data = Json::object();
  data["question_count"] = questions.size();
  return ok(data, QStringLiteral("安全问题已设置"));
}

}  // namespace

void addAccount(RouteTable& routes, ServiceCatalogue& catalogue) {
  ServiceCatalogue* c = &catalogue;
  routes.add("POST", QStringLiteral("/api/auth/login"), Access::open,
             [c](const ApiRequest& request) { return login(*c, request); });
  routes.add("POST", QStringLiteral("/api/auth/register"), Access::open,
             [c](const ApiRequest& request) { return registerAccount(*c, request); });
  routes.add("POST", QStringLiteral("/api/auth/refresh"), Access::open,
             [c](const ApiRequest& request) { return refresh(*c, request); });
  routes.add("POST", QStringLiteral("/api/auth/logout"), Access::open,
             [c](const ApiRequest& request) {
               // Signing out always succeeds; a token still known ends its session.
               const QString token = bearerToken(request.http);
               if (!token.isEmpty()) c->accounts().endSession(token);
               return ok(nullptr, QStringLiteral("已退出登录"));
             });
  routes.add("POST", QStringLiteral("/api/auth/tv/qrcode/create"), Access::open,
             [c](const ApiRequest& request) { return createQrCode(*c, request); });
  routes.add("GET", QStringLiteral("/api/auth/tv/qrcode/status"), Access::open,
             [c](const ApiRequest& request) { return qrStatus(*c, request); });
  routes.add("GET", QStringLiteral("/qr/confirm"), Access::open,
             [c](const ApiRequest& request) { return qrConfirmPage(*c, request); });
  routes.add("POST", QStringLiteral("/qr/confirm"), Access::open,
             [c](const ApiRequest& request) { return qrConfirmPage(*c, request); });
  routes.add("GET", QStringLiteral("/api/captcha/rotate"), Access::open,
             [c](const ApiRequest&) { return ok(c->captchas().issue()); });
  routes.add("POST", QStringLiteral("/api/captcha/rotate/verify-search"), Access::open,
             [c](const ApiRequest& request) { return verifySearchCaptcha(*c, request); });
  routes.add("GET", QStringLiteral("/api/vip/status"), Access::signedIn,
             [c](const ApiRequest& request) { return vipStatus(*c, request); });
  routes.add("GET", QStringLiteral("/api/user/default-avatars"), Access::anyone,
             [c](const ApiRequest&) {
               Json data = Json::object();
               data["categories"] = c->defaultAvatars();
               return ok(data);
             });
  routes.add("PUT", QStringLiteral("/api/user/profile"), Access::signedIn,
             [c](const ApiRequest& request) { return updateProfile(*c, request); });
  routes.add("PUT", QStringLiteral("/api/user/avatar"), Access::signedIn,
             [c](const ApiRequest& request) { return updateAvatar(*c, request); });
  routes.add("PUT", QStringLiteral("/api/user/password"), Access::signedIn,
             [c](const ApiRequest& request) { return changePassword(*c, request); });
  routes.add("POST", QStringLiteral("/api/user/security/set-questions"), Access::signedIn,
             [c](const ApiRequest& request) { return setSecurityQuestions(*c, request); });
}

}  // namespace vorn::testing::catalogue_endpoints
