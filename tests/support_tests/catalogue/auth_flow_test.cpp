// Sign-in, token renewal, the 401 body codes, sign-out, QR sign-in and
// registration with the captcha.
#include <chrono>

#include "support/catalogue/password_hasher.h"
#include "support_tests/catalogue/catalogue_fixture.h"

namespace vorn::testing {
namespace {

using namespace std::chrono_literals;
using Json = vorn::Json;

class AuthFlowTest : public CatalogueTest {
 protected:
  Result refresh(const QString& refreshToken) {
    return call("POST", "/api/auth/refresh", Json{{"refresh_token", refreshToken.toStdString()}});
  }
  Result login(const Json& body) { return call("POST", "/api/auth/login", body); }
  static QString text(const Json& value) {
    return QString::fromStdString(value.get<std::string>());
  }
  // A drag track whose end matches the angle, as the client's slider makes it.
  static Json trackFor(int angle) {
    const double x = angle / 360.0 * 242.0;
    return Json::array({Json{{"x", 0.0}, {"t", 1000}}, Json{{"x", x / 2}, {"t", 1150}},
                        Json{{"x", x}, {"t", 1300}}});
  }
};

TEST_F(AuthFlowTest, LoginAnswersByTheCodesTheClientMapsToItsTexts) {
  struct Case {
    Json body;
    int status;
    int code;
    const char* msg;
  };
  catalogue().accounts().addAccount("banned_user", "secret123").banned = true;
  const std::vector<Case> cases = {
      {Json{{"name", "demo"}, {"password", "wrong-password"}}, 200, 4017, "用户名或密码不正确"},
      {Json{{"name", "nobody"}, {"password", "whatever1"}}, 200, 4017, "用户名或密码不正确"},
      {Json{{"name", ""}, {"password", ""}}, 200, 4018, "用户名和密码不能为空"},
      {Json{{"name", "banned_user"}, {"password", "secret123"}}, 403, 4016,
       "您的账号已被封禁，如有疑问请联系客服"},
      {Json{{"name", "viewer1"}, {"password", "anything1"}}, 200, 4017, "用户名或密码不正确"},
  };
  for (const Case& entry : cases) {
    SCOPED_TRACE(entry.body.dump());
    const Result result = login(entry.body);
    EXPECT_EQ(result.status, entry.status);
    EXPECT_EQ(result.code(), entry.code);
    EXPECT_EQ(result.msg(), QString::fromUtf8(entry.msg));
  }

  const Result ok =
      login(Json{{"name", "demo"}, {"password", "demo123456"}, {"device_type", "desktop"}});
  ASSERT_EQ(ok.code(), 0);
  const Json& user = ok.data()["user"];
  EXPECT_EQ(user["id"], 1);
  EXPECT_EQ(user["nickname"], "澜屿观众");
  EXPECT_EQ(user["is_vip"], false);
  EXPECT_TRUE(ok.data()["access_token"].is_string());
  EXPECT_TRUE(ok.data()["refresh_token"].is_string());
  EXPECT_NE(ok.data()["access_token"], ok.data()["refresh_token"]);
}

TEST_F(AuthFlowTest, PasswordsAndTokensAreNotKeptInTheClear) {
  Account& account = catalogue().accounts().addAccount("hashing", "open-sesame");
  EXPECT_FALSE(account.passwordHash.contains("open-sesame"));
  EXPECT_TRUE(account.passwordHash.startsWith("pbkdf2-sha256$"));
  EXPECT_TRUE(PasswordHasher::verify("open-sesame", account.passwordHash));
  EXPECT_FALSE(PasswordHasher::verify("open-sesamE", account.passwordHash));
  EXPECT_FALSE(PasswordHasher::verify("open-sesame", "open-sesame"));
  // Two hashes of one password differ by their salt.
  EXPECT_NE(PasswordHasher::hash("open-sesame", 1000), PasswordHasher::hash("open-sesame", 1000));
}

TEST_F(AuthFlowTest, AnExpiredAccessTokenGets4013AndTheRefreshedOneWorks) {
  const Result signedIn = login(Json{{"name", "demo"}, {"password", "demo123456"}});
  const QString access = text(signedIn.data()["access_token"]);
  const QString refreshToken = text(signedIn.data()["refresh_token"]);
  EXPECT_EQ(call("GET", "/api/vip/status", nullptr, access).code(), 0);

  catalogue().clock().advance(std::chrono::seconds(catalogue().accounts().accessLifetime()) + 1s);
  const Result expired = call("GET", "/api/vip/status", nullptr, access);
  EXPECT_EQ(expired.status, 401);
  EXPECT_EQ(expired.code(), 4013);
  EXPECT_EQ(expired.msg(), QStringLiteral("登录已过期，请重新登录"));
  // Guests' endpoints refuse an expired token too, so the client renews it.
  EXPECT_EQ(call("GET", "/api/videos/1001", nullptr, access).code(), 4013);

  const Result renewed = refresh(refreshToken);
  ASSERT_EQ(renewed.status, 200);
  ASSERT_EQ(renewed.code(), 0);
  const QString newAccess = text(renewed.data()["access_token"]);
  EXPECT_NE(newAccess, access);
  EXPECT_EQ(call("GET", "/api/vip/status", nullptr, newAccess).code(), 0);

  // A refresh token is used up by its refresh.
  const Result reused = refresh(refreshToken);
  EXPECT_EQ(reused.status, 401);
  EXPECT_EQ(reused.code(), 4014);
  EXPECT_EQ(refresh(text(renewed.data()["refresh_token"])).code(), 0);
}

TEST_F(AuthFlowTest, TokensThatAreNotValidGetTheirOwnBodyCodes) {
  const QString access = signIn();
  struct Case {
    QByteArray authorization;
    int code;
  };
  const std::vector<Case> cases = {
      {"Bearer vat.000000000000000000000000000000000000000000000000", 4014},
      {"Bearer vat.0000000000000000000000000000000000000000000000000", 4015},
      {"Bearer not-a-token", 4015},
      {"Basic dXNlcjpwYXNz", 4015},
      {"Bearer ", 4015},
  };
  for (const Case& entry : cases) {
    SCOPED_TRACE(entry.authorization.toStdString());
    const Result result = call("GET", "/api/sync/watch_statistics", nullptr, {},
                               {{"Authorization", entry.authorization}});
    EXPECT_EQ(result.status, 401);
    EXPECT_EQ(result.code(), entry.code);
  }
  // Endpoints that do not look at tokens answer whatever comes along.
  EXPECT_EQ(
      call("GET", "/api/captcha/rotate", nullptr, {}, {{"Authorization", "Bearer junk"}}).code(),
      0);
  EXPECT_EQ(call("GET", "/api/vip/status", nullptr, access).code(), 0);
}

TEST_F(AuthFlowTest, SignOutPasswordChangeAndForcedSignOutEndTokensWithTheirCodes) {
  // Sign-out: the session's tokens become unknown.
  const Result first = login(Json{{"name", "demo"}, {"password", "demo123456"}});
  const QString firstAccess = text(first.data()["access_token"]);
  EXPECT_EQ(call("POST", "/api/auth/logout", nullptr, firstAccess).code(), 0);
  EXPECT_EQ(call("GET", "/api/vip/status", nullptr, firstAccess).code(), 4014);
  EXPECT_EQ(refresh(text(first.data()["refresh_token"])).code(), 4014);
  // Signing out again, or without a token, still succeeds.
  EXPECT_EQ(call("POST", "/api/auth/logout", nullptr, firstAccess).code(), 0);
  EXPECT_EQ(call("POST", "/api/auth/logout").code(), 0);

  // A password change keeps the changing session (new tokens) and ends the others.
  const Result other = login(Json{{"name", "demo"}, {"password", "demo123456"}});
  const QString changing = signIn();
  const Result wrongOld = call("PUT", "/api/user/password",
                               Json{{"old_password", "nope"},
                                    {"new_password", "fresh-pass"},
                                    {"new_password_confirmation", "fresh-pass"}},
                               changing);
  EXPECT_EQ(wrongOld.status, 422);
  EXPECT_EQ(wrongOld.msg(), QStringLiteral("当前密码不正确"));
  const Result changed = call("PUT", "/api/user/password",
                              Json{{"old_password", "demo123456"},
                                   {"new_password", "fresh-pass"},
                                   {"new_password_confirmation", "fresh-pass"}},
                              changing);
  ASSERT_EQ(changed.code(), 0);
  const QString renewed = text(changed.data()["access_token"]);
  EXPECT_EQ(call("GET", "/api/vip/status", nullptr, renewed).code(), 0);
  EXPECT_EQ(call("GET", "/api/vip/status", nullptr, changing).code(), 4020);
  EXPECT_EQ(call("GET", "/api/vip/status", nullptr, text(other.data()["access_token"])).code(),
            4020);
  EXPECT_EQ(refresh(text(other.data()["refresh_token"])).code(), 4020);
  EXPECT_EQ(login(Json{{"name", "demo"}, {"password", "demo123456"}}).code(), 4017);
  EXPECT_EQ(login(Json{{"name", "demo"}, {"password", "fresh-pass"}}).code(), 0);

  // The service signs the account out everywhere.
  catalogue().accounts().endAllSessions(1);
  const Result ended = call("GET", "/api/vip/status", nullptr, renewed);
  EXPECT_EQ(ended.status, 401);
  EXPECT_EQ(ended.code(), 4019);
  EXPECT_EQ(ended.msg(), QStringLiteral("会话已失效，请重新登录"));
}

TEST_F(AuthFlowTest, QrSignInGoesFromPendingToConfirmedOnce) {
  const Result created =
      call("POST", "/api/auth/tv/qrcode/create",
           Json{{"tv_device_id", "dev-1"}, {"device_name", "PC客户端"}, {"platform", "pc"}});
  const QString qrToken = text(created.data()["qr_token"]);
  EXPECT_TRUE(text(created.data()["qr_content"]).startsWith(kBase + "/qr/confirm?qr_token="));
  const QString status = "/api/auth/tv/qrcode/status?qr_token=" + qrToken;

  EXPECT_EQ(call("GET", status).data()["status"], "pending");
  ASSERT_TRUE(catalogue().accounts().scanQrCode(qrToken));
  EXPECT_EQ(call("GET", status).data()["status"], "scanned");
  ASSERT_TRUE(catalogue().accounts().confirmQrCode(qrToken, 2));

  const Result confirmed = call("GET", status);
  ASSERT_EQ(confirmed.data()["status"], "confirmed");
  const QString access = text(confirmed.data()["access_token"]);
  EXPECT_EQ(confirmed.data()["user"]["name"], "vip");
  const Result vip = call("GET", "/api/vip/status", nullptr, access);
  EXPECT_EQ(vip.data()["is_vip"], true);
  // The code signs in once.
  EXPECT_EQ(call("GET", status).data()["status"], "expired");
  EXPECT_FALSE(call("GET", status).data().contains("access_token"));

  const Result unknown = call("GET", "/api/auth/tv/qrcode/status?qr_token=feedface");
  EXPECT_EQ(unknown.status, 404);
  EXPECT_EQ(unknown.code(), 404);
}

TEST_F(AuthFlowTest, QrCodesExpireAndCanBeCancelled) {
  const auto create = [this] {
    return text(call("POST", "/api/auth/tv/qrcode/create", Json{{"tv_device_id", "dev-1"}})
                    .data()["qr_token"]);
  };
  const QString cancelled = create();
  ASSERT_TRUE(catalogue().accounts().cancelQrCode(cancelled));
  EXPECT_EQ(call("GET", "/api/auth/tv/qrcode/status?qr_token=" + cancelled).data()["status"],
            "cancelled");

  const QString late = create();
  catalogue().clock().advance(std::chrono::seconds(catalogue().accounts().qrLifetime()) + 1s);
  EXPECT_EQ(call("GET", "/api/auth/tv/qrcode/status?qr_token=" + late).data()["status"], "expired");
  EXPECT_FALSE(catalogue().accounts().confirmQrCode(late, 1));
}

TEST_F(AuthFlowTest, QrConfirmationPageConfirmsWithANameAndPassword) {
  const QString qrToken =
      text(call("POST", "/api/auth/tv/qrcode/create", Json{{"tv_device_id", "dev-1"}})
               .data()["qr_token"]);
  const Result page = call("GET", "/qr/confirm?qr_token=" + qrToken);
  EXPECT_EQ(page.status, 200);
  EXPECT_TRUE(page.raw.contains("<form"));

  const auto post = [&](const QByteArray& form) {
    return router().handle("POST", "/qr/confirm", {},
                           {{"Content-Type", "application/x-www-form-urlencoded"}}, form);
  };
  EXPECT_EQ(
      post("qr_token=" + qrToken.toUtf8() + "&name=demo&password=wrong&action=confirm").status,
      403);
  EXPECT_EQ(
      post("qr_token=" + qrToken.toUtf8() + "&name=demo&password=demo123456&action=confirm").status,
      200);
  EXPECT_EQ(call("GET", "/api/auth/tv/qrcode/status?qr_token=" + qrToken).data()["user"]["id"], 1);
}

TEST_F(AuthFlowTest, RegistrationAsksForTheCaptchaThenSignsIn) {
  Json body{{"name", "new_viewer"},
            {"password", "abc12345"},
            {"password_confirmation", "abc12345"},
            {"nickname", "新观众"},
            {"invite_code", "LANYU01"}};
  const Result asked = call("POST", "/api/auth/register", body);
  EXPECT_EQ(asked.status, 200);
  EXPECT_EQ(asked.code(), 4001);

  // A wrong angle uses the captcha up.
  const Json first = call("GET", "/api/captcha/rotate").data();
  const int answer = *catalogue().captchas().answer(text(first["id"]));
  body["captcha_id"] = first["id"];
  body["captcha_angle"] = (answer + 90) % 360;
  body["captcha_track"] = trackFor((answer + 90) % 360);
  const Result wrong = call("POST", "/api/auth/register", body);
  EXPECT_EQ(wrong.code(), 4021);
  EXPECT_EQ(wrong.msg(), QStringLiteral("验证码已失效，请重新注册"));

  const Json second = call("GET", "/api/captcha/rotate").data();
  const int angle = *catalogue().captchas().answer(text(second["id"]));
  body["captcha_id"] = second["id"];
  body["captcha_angle"] = angle;
  body["captcha_track"] = trackFor(angle);
  const Result registered = call("POST", "/api/auth/register", body);
  ASSERT_EQ(registered.code(), 0) << registered.raw.toStdString();
  EXPECT_EQ(registered.data()["user"]["nickname"], "新观众");
  EXPECT_EQ(call("GET", "/api/vip/status", nullptr, text(registered.data()["access_token"])).code(),
            0);
  EXPECT_EQ(login(Json{{"name", "new_viewer"}, {"password", "abc12345"}}).code(), 0);
  // The same captcha cannot be used twice.
  body["name"] = "another_viewer";
  EXPECT_EQ(call("POST", "/api/auth/register", body).code(), 4021);
}

TEST_F(AuthFlowTest, RegistrationRefusesBadDetailsBeforeTheCaptcha) {
  struct Case {
    Json body;
    const char* msg;
  };
  const std::vector<Case> cases = {
      {Json{{"name", "x1"}, {"password", ""}, {"password_confirmation", ""}},
       "请填写完整的注册信息"},
      {Json{{"name", "shorty"}, {"password", "abc"}, {"password_confirmation", "abc"}},
       "密码长度不能少于6位"},
      {Json{{"name", "mismatch"}, {"password", "abc12345"}, {"password_confirmation", "abc12346"}},
       "两次输入的密码不一致"},
      {Json{{"name", "demo"}, {"password", "abc12345"}, {"password_confirmation", "abc12345"}},
       "用户名已被注册"},
      {Json{{"name", "bad name!"}, {"password", "abc12345"}, {"password_confirmation", "abc12345"}},
       "用户名需为2到20位字母、数字、下划线或汉字"},
      {Json{{"name", "inviter"},
            {"password", "abc12345"},
            {"password_confirmation", "abc12345"},
            {"invite_code", "NOPE"}},
       "邀请码无效"},
  };
  for (const Case& entry : cases) {
    SCOPED_TRACE(entry.body.dump());
    const Result result = call("POST", "/api/auth/register", entry.body);
    EXPECT_EQ(result.status, 422);
    EXPECT_EQ(result.msg(), QString::fromUtf8(entry.msg));
  }
}

TEST_F(AuthFlowTest, SearchCaptchaVerificationGivesATokenForTheSearchHeader) {
  const Json captcha = call("GET", "/api/captcha/rotate").data();
  const int angle = *catalogue().captchas().answer(text(captcha["id"]));
  const Result badTrack = call("POST", "/api/captcha/rotate/verify-search",
                               Json{{"captcha_id", captcha["id"]},
                                    {"angle", angle},
                                    {"track", Json::array({Json{{"x", 1.0}, {"t", 5}}})}});
  EXPECT_EQ(badTrack.code(), 4021);
  EXPECT_EQ(badTrack.msg(), QStringLiteral("验证失败，请重试"));

  const Json next = call("GET", "/api/captcha/rotate").data();
  const int nextAngle = *catalogue().captchas().answer(text(next["id"]));
  const Result verified =
      call("POST", "/api/captcha/rotate/verify-search",
           Json{{"captcha_id", next["id"]}, {"angle", nextAngle}, {"track", trackFor(nextAngle)}});
  ASSERT_EQ(verified.code(), 0);
  EXPECT_TRUE(catalogue().captchas().searchTokenValid(text(verified.data()["search_token"])));
}

}  // namespace
}  // namespace vorn::testing
