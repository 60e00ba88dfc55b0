// The account operations of the session against the fake service with the
// demo catalogue behind the sealed transport: what sign-in, registration, QR
// sign-in and sign-out send, store, tell the other window and start, and the
// texts they fail with.
#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrlQuery>

#include "app/console_capture.h"
#include "app/services/session/account_test_support.h"
#include "support/catalogue/account_store.h"

namespace vorn {
namespace {

using namespace std::chrono_literals;
using Json = vorn::Json;
using testing::expectFailure;
using testing::expectValue;
using testing::FakeReply;
using testing::RecordedRequest;
using testing::waitForOutcome;

const QString kLoginPath = QStringLiteral("/api/auth/login");
const QString kRegisterPath = QStringLiteral("/api/auth/register");
const QString kQrStatusPath = QStringLiteral("/api/auth/tv/qrcode/status");

Json okReply(Json data) { return {{"code", 0}, {"msg", "ok"}, {"data", std::move(data)}}; }

// The outcome of an operation as one text: its value as JSON, or "fails: " and its text.
template <class T>
std::string outcomeText(QCoro::Task<T> task) {
  auto outcome = waitForOutcome(std::move(task));
  if (outcome.error) return "fails: " + platform::errorText(outcome.error).toStdString();
  if constexpr (std::is_same_v<T, Json>) return outcome.value->dump();
  return "ok";
}

class AccountOperationsTest : public testing::CatalogueTest {
 protected:
  std::optional<QString> storedAccessToken() {
    return testing::valueOf(mainAuth().getAccessToken());
  }

  Json lastBodyTo(const QString& path) {
    const QList<RecordedRequest> requests = sealed.innerRequestsTo(path);
    if (requests.isEmpty()) return nullptr;
    return Json::parse(requests.last().body.toStdString(), nullptr, false);
  }

  // A phone's visit of the QR code's page: opening it, then sending the form.
  int visitQrPage(const QString& address, const QByteArray& form = {}) {
    QNetworkAccessManager network;
    QNetworkRequest request{QUrl(address)};
    QNetworkReply* reply = nullptr;
    if (form.isEmpty()) {
      reply = network.get(request);
    } else {
      request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
      reply = network.post(request, form);
    }
    eventually([reply] { return reply->isFinished(); });
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    reply->deleteLater();
    return status;
  }
};

TEST_F(AccountOperationsTest, LoginRepliesGiveTheirTextAndChangeNothing) {
  keepHeldRequestsWaiting();
  struct Case {
    const char* name;
    FakeReply reply;
    std::string outcome;
  };
  const Case cases[] = {
      {"wrong password", FakeReply::json({{"code", 4017}, {"msg", "x"}}),
       "fails: 用户名或密码不正确"},
      {"banned, as 401", FakeReply::json({{"code", 4016}, {"msg", "x"}}, 401),
       "fails: 您的账号已被封禁，如有疑问请联系客服"},
      {"empty fields", FakeReply::json({{"code", 4018}}), "fails: 用户名和密码不能为空"},
      {"illegal request", FakeReply::json({{"code", 4011}}), "fails: 非法请求，请重新登录"},
      {"other code: msg", FakeReply::json({{"code", 7}, {"msg", "维护中"}}), "fails: 维护中"},
      {"other code: message", FakeReply::json({{"code", 7}, {"message", "稍后"}}), "fails: 稍后"},
      {"other code, no text", FakeReply::json({{"code", 7}}), "fails: 登录失败"},
      {"code 0 without data", FakeReply::json({{"code", 0}, {"data", "x"}}), "fails: 登录失败"},
      {"404 with HTML, from a gateway",
       testing::SealedTransportPeer::unsealed(
           FakeReply::text("<html>gone</html>", 404, "text/html")),
       "fails: 未知错误"},
      {"502", FakeReply::json({{"code", 502}, {"msg", "bad gateway"}}, 502),
       "fails: The server answered with status 502"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    router->setOverride("POST", kLoginPath, c.reply);
    const int version = mainAuth().authStateVersion();
    EXPECT_EQ(outcomeText(mainAuth().login("demo", "demo123456")), c.outcome);
    EXPECT_EQ(mainAuth().authStateVersion(), version);
    EXPECT_FALSE(mainAuth().isLoggedIn());
    EXPECT_EQ(storedAccessToken(), std::nullopt);
  }
  EXPECT_EQ(mainBackground->background.signInStarts, 0);

  // What was sent: the device in the body; its type also as a header (the
  // device id header is the one the sealed transport replaces).
  const QString deviceId = testing::valueOf(mainAuth().getDeviceId());
  EXPECT_EQ(lastBodyTo(kLoginPath), Json({{"name", "demo"},
                                          {"password", "demo123456"},
                                          {"device_type", "desktop"},
                                          {"device_id", deviceId.toStdString()}}));
  const RecordedRequest outer = sealed.opened().last().outer;
  EXPECT_EQ(outer.header("X-Device-Type"), "desktop");
  EXPECT_EQ(outer.header("Accept"), "application/json");
  EXPECT_EQ(outer.header("X-Req-Id"), deviceId.toUtf8());
}

TEST_F(AccountOperationsTest, ATokenUnderTokenAloneIsStoredAndTheResultHasNone) {
  router->setOverride(
      "POST", kLoginPath,
      FakeReply::json(okReply({{"token", "tok-only"},
                               {"refresh_token", "ref-1"},
                               {"user", {{"id", 5}, {"name", "n5"}, {"is_vip", 1}}}})));
  const Json result = expectValue(mainAuth().login("demo", "demo123456"));
  EXPECT_TRUE(result["token"].is_null());
  EXPECT_EQ(result["user_id"], "5");
  EXPECT_EQ(result["name"], "n5");
  EXPECT_TRUE(result["nickname"].is_null());
  EXPECT_EQ(storedAccessToken(), QStringLiteral("tok-only"));
  EXPECT_EQ(mainAuth().userId(), QStringLiteral("5"));
  EXPECT_EQ(mainAuth().nickname(), QStringLiteral("n5"));
  EXPECT_FALSE(mainAuth().vipFlag()) << "only the boolean true is a VIP flag";
}

TEST_F(AccountOperationsTest, SignInSavesTheSessionTellsTheOtherWindowAndStartsServicesThere) {
  struct Case {
    const char* name;
    bool inPlayer;
  };
  for (const Case c : {Case{"main window", false}, Case{"player window", true}}) {
    SCOPED_TRACE(c.name);
    AuthService& here = c.inPlayer ? playerAuth() : mainAuth();
    AuthService& other = c.inPlayer ? mainAuth() : playerAuth();
    testing::BackgroundWindow& hereBackground = c.inPlayer ? *playerBackground : *mainBackground;
    testing::BackgroundWindow& otherBackground = c.inPlayer ? *mainBackground : *playerBackground;
    const int version = here.authStateVersion();

    const Json result = expectValue(here.login("vip", "vip123456"));
    EXPECT_EQ(result["user_id"], QString::number(accountId("vip")).toStdString());
    EXPECT_EQ(result["name"], "vip");
    EXPECT_EQ(result["is_vip"], true);
    EXPECT_TRUE(result["token"].is_string());
    EXPECT_EQ(here.accessToken(), QString::fromStdString(result["token"].get<std::string>()));
    EXPECT_EQ(here.authStateVersion(), version + 1);
    EXPECT_TRUE(here.isVip());

    // The other window reloads the same session; only this one started work.
    EXPECT_TRUE(eventually([&] { return other.accessToken() == here.accessToken(); }));
    EXPECT_EQ(other.sessionId(), here.sessionId());
    EXPECT_EQ(hereBackground.background.signInStarts, 1);
    EXPECT_EQ(otherBackground.background.signInStarts + otherBackground.background.starts, 0);
    EXPECT_TRUE(eventually([&] { return hereBackground.socket->hasChannel(); }));
    EXPECT_FALSE(otherBackground.socket->hasChannel());

    // The stored keys, tokens protected.
    const Json file = windows.storeFile();
    EXPECT_EQ(file["auth_session_id"], here.sessionId().toStdString());
    EXPECT_TRUE(QString::fromStdString(file["auth_token"].get<std::string>())
                    .startsWith(QStringLiteral("protected:")));
    EXPECT_EQ(file["auth_user_id"], result["user_id"]);
    EXPECT_EQ(file["auth_nickname"], "星河会员");
    EXPECT_EQ(file["auth_is_vip"], true);

    // The VIP status of the signed-in user, fetched afterwards, agrees.
    here.setVipStatusSource(c.inPlayer ? player->api.get() : main->api.get());
    expectValue(here.loadVipStatus());
    EXPECT_TRUE(here.isVip());
    here.setVipStatusSource(nullptr);

    expectValue(here.logout());
    EXPECT_EQ(hereBackground.background.stops, 1);
    EXPECT_TRUE(eventually([&] { return !other.isLoggedIn(); }));
    hereBackground.background.resetCounts();
  }
}

TEST_F(AccountOperationsTest, ASignOutDuringTheSignInVoidsItsReply) {
  router->setOverride(
      "POST", kLoginPath,
      FakeReply::json(okReply({{"access_token", "late"}, {"user", {{"id", 9}}}})).withDelay(300ms));
  auto login = mainAuth().login("demo", "demo123456");
  expectValue(mainAuth().logout());
  expectFailure<platform::Error>(std::move(login), "登录请求已被更新操作取消");
  EXPECT_FALSE(mainAuth().isLoggedIn());
  EXPECT_EQ(storedAccessToken(), std::nullopt);
  EXPECT_EQ(mainBackground->background.signInStarts, 0);

  // A registration voided by a later sign-in likewise.
  router->setOverride("POST", kRegisterPath,
                      FakeReply::json(okReply({{"access_token", "late"}})).withDelay(300ms));
  router->clearOverride("POST", kLoginPath);
  auto registration =
      mainAuth().registerAccount({.name = "x", .password = "p", .passwordConfirmation = "p"});
  expectValue(mainAuth().login("demo", "demo123456"));
  expectFailure<platform::Error>(std::move(registration), "注册请求已被更新操作取消");
  EXPECT_NE(storedAccessToken(), QStringLiteral("late"));
}

TEST_F(AccountOperationsTest, RegistrationSendsWhatIsFilledInAndStartsNothing) {
  // The captcha first: without a captcha id no captcha fields go out.
  const Json needCaptcha = expectValue(mainAuth().registerAccount(
      {.name = "newcomer", .password = "secret1", .passwordConfirmation = "secret1"}));
  EXPECT_EQ(needCaptcha, Json({{"_need_captcha", true}}));
  EXPECT_EQ(
      lastBodyTo(kRegisterPath),
      Json({{"name", "newcomer"}, {"password", "secret1"}, {"password_confirmation", "secret1"}}));
  EXPECT_FALSE(mainAuth().isLoggedIn());

  // The invite code goes upper-cased and trimmed (this one the service does not know).
  EXPECT_EQ(outcomeText(mainAuth().registerAccount({.name = "newcomer",
                                                    .password = "secret1",
                                                    .passwordConfirmation = "secret1",
                                                    .inviteCode = " ab12 "})),
            "fails: 邀请码无效");
  EXPECT_EQ(lastBodyTo(kRegisterPath)["invite_code"], "AB12");

  // A captcha answer the service refuses: its message.
  EXPECT_EQ(outcomeText(mainAuth().registerAccount({.name = "newcomer",
                                                    .password = "secret1",
                                                    .passwordConfirmation = "secret1",
                                                    .email = "a@b.cn",
                                                    .nickname = "新人",
                                                    .captchaId = "c-1",
                                                    .captchaAngle = 42,
                                                    .captchaTrack = Json::array({1, 2})})),
            "fails: 验证码已失效，请重新注册");
  const Json body = lastBodyTo(kRegisterPath);
  EXPECT_EQ(body["nickname"], "新人");
  EXPECT_EQ(body["email"], "a@b.cn");
  EXPECT_EQ(body["captcha_id"], "c-1");
  EXPECT_EQ(body["captcha_angle"], 42);
  EXPECT_EQ(body["captcha_track"], Json::array({1, 2}));

  // Other refusals: a status other than 200 gives its "msg" or "未知错误".
  catalogue->setRegistrationNeedsCaptcha(false);
  EXPECT_EQ(outcomeText(mainAuth().registerAccount(
                {.name = "demo", .password = "secret1", .passwordConfirmation = "secret1"})),
            "fails: 用户名已被注册");
  router->setOverride("POST", kRegisterPath,
                      testing::SealedTransportPeer::unsealed(FakeReply::text("oops", 400)));
  EXPECT_EQ(outcomeText(mainAuth().registerAccount({.name = "a"})), "fails: 未知错误");
  router->clearOverride("POST", kRegisterPath);

  // Success signs in both windows and starts no background service.
  const Json result = expectValue(mainAuth().registerAccount({.name = "newcomer",
                                                              .password = "secret1",
                                                              .passwordConfirmation = "secret1",
                                                              .inviteCode = "lanyu01"}));
  EXPECT_EQ(result["name"], "newcomer");
  EXPECT_EQ(lastBodyTo(kRegisterPath)["invite_code"], "LANYU01");
  EXPECT_TRUE(mainAuth().isLoggedIn());
  EXPECT_TRUE(eventually([&] { return playerAuth().accessToken() == mainAuth().accessToken(); }));
  EXPECT_EQ(mainBackground->background.signInStarts + mainBackground->background.starts, 0);
  EXPECT_FALSE(mainSocket().hasChannel());
}

TEST_F(AccountOperationsTest, QrSignInFollowsTheCodeThroughItsStates) {
  const Json code = expectValue(mainAuth().createQrCode());
  const QString qrToken = QString::fromStdString(code["qr_token"].get<std::string>());
  const QString page = QString::fromStdString(code["qr_content"].get<std::string>());
  EXPECT_EQ(code["expires_in"], 300);
  EXPECT_EQ(lastBodyTo(QStringLiteral("/api/auth/tv/qrcode/create")),
            Json({{"tv_device_id", testing::valueOf(mainAuth().getDeviceId()).toStdString()},
                  {"device_name", "PC客户端"},
                  {"platform", "pc"}}));

  const auto always = [] { return true; };
  const auto status = [&] {
    return expectValue(mainAuth().checkQrCodeStatus(qrToken, always))["status"];
  };
  EXPECT_EQ(status(), "pending");
  EXPECT_EQ(visitQrPage(page), 200);
  EXPECT_EQ(status(), "scanned");
  const QByteArray form = "qr_token=" + QUrl::toPercentEncoding(qrToken) +
                          "&name=demo&password=demo123456&action=confirm";
  EXPECT_EQ(visitQrPage(service.url(QStringLiteral("/qr/confirm")), form), 200);
  EXPECT_FALSE(mainAuth().isLoggedIn());

  const Json confirmed = expectValue(mainAuth().checkQrCodeStatus(qrToken, always));
  EXPECT_EQ(confirmed["status"], "confirmed");
  EXPECT_EQ(mainAuth().accessToken(),
            QString::fromStdString(confirmed["access_token"].get<std::string>()));
  EXPECT_EQ(mainAuth().nickname(), QStringLiteral("澜屿观众"));
  EXPECT_TRUE(eventually([&] { return playerAuth().accessToken() == mainAuth().accessToken(); }));
  EXPECT_EQ(mainBackground->background.signInStarts, 1);
  EXPECT_EQ(status(), "expired") << "a code signs in once";

  // A code left alone expires by the service's clock; a cancelled one says so.
  const QString waiting =
      QString::fromStdString(expectValue(mainAuth().createQrCode())["qr_token"].get<std::string>());
  const QString cancelled =
      QString::fromStdString(expectValue(mainAuth().createQrCode())["qr_token"].get<std::string>());
  EXPECT_EQ(visitQrPage(service.url(QStringLiteral("/qr/confirm")),
                        "qr_token=" + QUrl::toPercentEncoding(cancelled) + "&action=cancel"),
            200);
  EXPECT_EQ(expectValue(mainAuth().checkQrCodeStatus(cancelled, always))["status"], "cancelled");
  catalogue->clock().advance(catalogue->accounts().qrLifetime() + 1s);
  EXPECT_EQ(expectValue(mainAuth().checkQrCodeStatus(waiting, always))["status"], "expired");

  // An unknown code: the reply's message; no reply at all: the network text.
  EXPECT_EQ(outcomeText(mainAuth().checkQrCodeStatus(QStringLiteral("nope"), always)),
            "fails: 二维码不存在");
  router->setOverride("GET", kQrStatusPath, FakeReply::dropped());
  EXPECT_EQ(outcomeText(mainAuth().checkQrCodeStatus(waiting, always)),
            "fails: 网络错误，请检查网络连接");
}

TEST_F(AccountOperationsTest, AConfirmedCodeSavesOnlyWhatTheStillValidTestAllows) {
  const Json confirmedWithoutToken = {{"status", "confirmed"}, {"user", {{"id", 3}}}};
  const Json confirmed = {{"status", "confirmed"},
                          {"access_token", "qr-access"},
                          {"refresh_token", "qr-refresh"},
                          {"user", {{"id", 3}, {"nickname", "扫码"}}}};
  struct Case {
    const char* name;
    Json data;
    int validAnswers;  // the test's answers before it turns false
    bool saved;
    bool started;
  };
  const Case cases[] = {
      {"confirmed without a token", confirmedWithoutToken, 99, false, false},
      {"test false at once", confirmed, 0, false, false},
      {"test false inside the lock", confirmed, 1, false, false},
      {"test false after the save", confirmed, 2, true, true},
      {"test holds", confirmed, 99, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expectValue(mainAuth().logout());
    mainBackground->background.resetCounts();
    router->setOverride("GET", kQrStatusPath, FakeReply::json(okReply(c.data)));
    int answers = 0;
    const auto stillValid = [&answers, &c] { return answers++ < c.validAnswers; };
    EXPECT_EQ(expectValue(mainAuth().checkQrCodeStatus("t", stillValid)), c.data);
    EXPECT_EQ(mainAuth().isLoggedIn(), c.saved);
    EXPECT_EQ(storedAccessToken().has_value(), c.saved);
    EXPECT_EQ(mainBackground->background.signInStarts, c.started ? 1 : 0);
  }
}

TEST_F(AccountOperationsTest, SignOutTellsTheServiceAndClearsEvenWhenItCannotBeReached) {
  expectValue(mainAuth().login("demo", "demo123456"));
  const QString token = *mainAuth().accessToken();
  expectValue(mainAuth().logout());
  const QList<RecordedRequest> logouts = sealed.innerRequestsTo(QStringLiteral("/api/auth/logout"));
  ASSERT_EQ(logouts.size(), 1);
  EXPECT_EQ(logouts[0].header("Authorization"), "Bearer " + token.toUtf8());
  EXPECT_NE(catalogue->accounts().checkAccessToken(token).state, testing::TokenState::valid);
  EXPECT_FALSE(mainAuth().isLoggedIn());
  EXPECT_TRUE(eventually([&] { return !playerAuth().isLoggedIn(); }));
  EXPECT_EQ(mainBackground->background.stops, 1);

  expectValue(mainAuth().login("demo", "demo123456"));
  router->setOverride("POST", QStringLiteral("/api/auth/logout"), FakeReply::dropped());
  expectValue(mainAuth().logout());
  EXPECT_FALSE(mainAuth().isLoggedIn());
  EXPECT_EQ(storedAccessToken(), std::nullopt);
}

TEST_F(AccountOperationsTest, ProfileEditsStoreWhatTheReplyHolds) {
  // Signed out: nothing is sent.
  const qsizetype before = sealed.opened().size();
  EXPECT_EQ(outcomeText(mainAuth().updateNickname("n")), "fails: 请先登录");
  EXPECT_EQ(outcomeText(mainAuth().updateAvatar("https://a/b.png")), "fails: 请先登录");
  EXPECT_EQ(outcomeText(mainAuth().changePassword("a", "b", "b")), "fails: 请先登录");
  EXPECT_EQ(sealed.opened().size(), before);

  expectValue(mainAuth().login("demo", "demo123456"));
  const QString refresh = *mainAuth().refreshToken();

  // A nickname reply without "nickname" or "name" still stores the given one;
  // the counter stays.
  router->setOverride(
      "PUT", QStringLiteral("/api/user/profile"),
      FakeReply::json(okReply(
          {{"user",
            {{"avatar_url", "https://x/a.png"}, {"vip", true}, {"expire_time", 1893456000}}}})));
  int version = mainAuth().authStateVersion();
  expectValue(mainAuth().updateNickname("新昵称"));
  EXPECT_EQ(mainAuth().nickname(), QStringLiteral("新昵称"));
  EXPECT_EQ(mainAuth().avatar(), QStringLiteral("https://x/a.png"));
  EXPECT_TRUE(mainAuth().vipFlag());
  EXPECT_EQ(mainAuth().vipExpire(), QStringLiteral("1893456000"));
  EXPECT_EQ(mainAuth().authStateVersion(), version);
  Json file = windows.storeFile();
  EXPECT_EQ(file["auth_nickname"], "新昵称");
  EXPECT_EQ(file["auth_is_vip"], true);
  EXPECT_EQ(file["auth_vip_expire"], "1893456000");

  // The avatar, through the catalogue: the counter moves.
  router->clearOverride("PUT", QStringLiteral("/api/user/profile"));
  expectValue(mainAuth().updateAvatar("https://img.example/a.png"));
  EXPECT_EQ(mainAuth().avatar(), QStringLiteral("https://img.example/a.png"));
  EXPECT_EQ(mainAuth().authStateVersion(), version + 1);
  EXPECT_EQ(outcomeText(mainAuth().updateAvatar("ftp://x")), "fails: 头像地址无效");
  EXPECT_EQ(outcomeText(mainAuth().updateNickname("")), "fails: 昵称长度需为1到12个字符");

  // A password change whose reply has only a new access token keeps the refresh token.
  router->setOverride("PUT", QStringLiteral("/api/user/password"),
                      FakeReply::json(okReply({{"access_token", "renewed"}})));
  const QString session = mainAuth().sessionId();
  expectValue(mainAuth().changePassword("demo123456", "x", "x"));
  EXPECT_EQ(storedAccessToken(), QStringLiteral("renewed"));
  EXPECT_EQ(testing::valueOf(mainAuth().getRefreshToken()), refresh);
  EXPECT_EQ(mainAuth().sessionId(), session);
  router->setOverride("PUT", QStringLiteral("/api/user/password"),
                      FakeReply::json({{"code", 422}, {"message", "太短"}}, 422));
  EXPECT_EQ(outcomeText(mainAuth().changePassword("a", "b", "b")), "fails: 太短");
  router->setOverride("PUT", QStringLiteral("/api/user/password"), FakeReply::json({{"code", 1}}));
  EXPECT_EQ(outcomeText(mainAuth().changePassword("a", "b", "b")), "fails: 修改密码失败");

  // Default avatars: the object items only.
  router->setOverride(
      "GET", QStringLiteral("/api/user/default-avatars"),
      FakeReply::json(okReply(
          {{"categories", Json::array({Json({{"name", "a"}}), "text", Json({{"name", "b"}})})}})));
  EXPECT_EQ(expectValue(mainAuth().getDefaultAvatars()),
            Json::parse(R"([{"name":"a"},{"name":"b"}])"));
  router->setOverride("GET", QStringLiteral("/api/user/default-avatars"),
                      FakeReply::json(okReply({{"categories", "none"}})));
  EXPECT_EQ(expectValue(mainAuth().getDefaultAvatars()), Json::array());
  router->setOverride("GET", QStringLiteral("/api/user/default-avatars"),
                      FakeReply::json({{"code", 5}}));
  EXPECT_EQ(outcomeText(mainAuth().getDefaultAvatars()), "fails: 获取头像列表失败");
}

TEST_F(AccountOperationsTest, AProfileReplyAfterTheSessionChangedAppliesNothing) {
  keepHeldRequestsWaiting();
  catalogue->accounts().addAccount(QStringLiteral("other"), QStringLiteral("secret-other"));
  struct Case {
    const char* name;
    const char* path;
    std::function<QCoro::Task<void>()> operation;
    bool signOutOnly;
  };
  const Case cases[] = {
      {"nickname, then another sign-in", "/api/user/profile",
       [this] { return mainAuth().updateNickname(QStringLiteral("迟到的昵称")); }, false},
      {"avatar, then a sign-out", "/api/user/avatar",
       [this] { return mainAuth().updateAvatar(QStringLiteral("https://img.example/late.png")); },
       true},
      {"password, then another sign-in", "/api/user/password",
       [this] { return mainAuth().changePassword("demo123456", "changed1", "changed1"); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expectValue(mainAuth().login("demo", "demo123456"));
    const QString path = QString::fromLatin1(c.path);
    router->setOverride("PUT", path,
                        FakeReply::json(okReply({{"user", {{"nickname", "迟到"},
                                                           {"avatar", "https://x/late.png"}}},
                                                 {"access_token", "late-access"},
                                                 {"refresh_token", "late-refresh"}})));
    router->hold("PUT", path);
    const qsizetype sent = sealed.innerRequestsTo(path).size();
    auto operation = c.operation();
    ASSERT_TRUE(eventually([&] { return sealed.innerRequestsTo(path).size() > sent; }));
    if (c.signOutOnly) {
      expectValue(mainAuth().logout());
    } else {
      expectValue(mainAuth().login("other", "secret-other"));
    }
    const QString token = mainAuth().accessToken().value_or(QString());
    const Json before = windows.storeFile();
    router->release("PUT", path);
    EXPECT_EQ(outcomeText(std::move(operation)), "fails: 登录状态已变化");
    EXPECT_EQ(mainAuth().accessToken().value_or(QString()), token);
    EXPECT_NE(mainAuth().nickname(), QStringLiteral("迟到的昵称"));
    EXPECT_NE(mainAuth().nickname(), QStringLiteral("迟到"));
    EXPECT_NE(mainAuth().avatar(), QStringLiteral("https://img.example/late.png"));
    EXPECT_EQ(windows.storeFile(), before);
    router->clearOverride("PUT", path);
    expectValue(mainAuth().logout());
  }
}

TEST_F(AccountOperationsTest, SignInLinesCarryNeitherTokenNorPassword) {
  testing::ConsoleCapture console;
  expectValue(mainAuth().login("demo", "demo123456"));
  router->setOverride("POST", kLoginPath, FakeReply::json({{"code", 502}}, 502));
  waitForOutcome(mainAuth().login("demo", "demo123456"));
  const QString token = *mainAuth().accessToken();
  const QString refresh = *mainAuth().refreshToken();

  EXPECT_EQ(
      console.linesStartingWith(QStringLiteral("[Login] 登录请求开始, device_type=desktop")).size(),
      2);
  EXPECT_TRUE(console.lines().contains(QStringLiteral("[Login] 状态码: 200")));
  EXPECT_FALSE(console.linesStartingWith(QStringLiteral("[Login] 响应: {")).isEmpty());
  EXPECT_TRUE(console.lines().contains(
      QStringLiteral("[Login] badResponse: The server answered with status 502")));
  QStringList lines = console.lines();
  lines += windows.logLines();
  for (const QString& line : lines) {
    EXPECT_FALSE(line.contains(token)) << line.toStdString();
    EXPECT_FALSE(line.contains(refresh)) << line.toStdString();
    EXPECT_FALSE(line.contains(QStringLiteral("demo123456"))) << line.toStdString();
  }
}

}  // namespace
}  // namespace vorn
