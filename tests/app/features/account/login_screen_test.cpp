#include "app/features/account/login_screen.h"

#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#include "app/console_capture.h"
#include "app/features/account/sign_in_test_support.h"
#include "app/services/preferences/desktop_font_settings.h"
#include "app/services/session/auth_service.h"
#include "app/theme/theme_metrics.h"
#include "app/ui/modal_overlay.h"
#include "support/catalogue/api_reply.h"
#include "support/wait_limit.h"

namespace vorn::testing {
namespace {

using namespace std::chrono_literals;

const QString kLoginPath = QStringLiteral("/api/auth/login");
const QString kRegisterPath = QStringLiteral("/api/auth/register");

class LoginScreenTest : public SignInScreenTest {
 protected:
  LoginScreen* panelCountingSuccess() {
    LoginScreenInputs inputs;
    inputs.onLoginSuccess = [successes = successes] { return countSuccess(successes); };
    inputs.onClose = [closes = closes] { ++*closes; };
    return makePanel(std::move(inputs));
  }

  void fillRegistration(LoginScreen* panel, const QString& name, const QString& password,
                        const QString& confirmation, const QString& nickname = {}) {
    panel->findChild<QTabBar*>(QStringLiteral("loginTabs"))->setCurrentIndex(2);
    type(panel, "registerUsernameField", name);
    type(panel, "registerPasswordField", password);
    type(panel, "registerConfirmField", confirmation);
    type(panel, "registerNicknameField", nickname);
  }

  RotateCaptchaDialog* captchaDialog() { return host->findChild<RotateCaptchaDialog*>(); }

  bool waitForSnack(const QString& text) {
    return QTest::qWaitFor([&] { return snack() == text; }, 5000);
  }

  // Drags the open captcha to the service's answer.
  void solveCaptcha(RotateCaptchaDialog* dialog) {
    const auto angle = catalogue->captchas().answer(dialog->currentCaptcha().id);
    ASSERT_TRUE(angle);
    dragKnob(dialog->findChild<QWidget*>(QStringLiteral("captchaSlider")),
             {*angle / 360.0 * RotateCaptchaDialog::kTravel});
  }

  std::shared_ptr<int> successes = std::make_shared<int>(0);
  std::shared_ptr<int> closes = std::make_shared<int>(0);
};

TEST_F(LoginScreenTest, EntriesAreCheckedInOrderAndNothingIsSentUntilTheyPass) {
  struct Case {
    const char* name;
    bool registering;
    QString user, password, confirmation;
    QString shown;
  };
  const QString incomplete = QStringLiteral("请填写完整的注册信息");
  const std::vector<Case> cases = {
      {"no name", false, "", "demo123456", "", QStringLiteral("请输入用户名和密码")},
      {"spaces for a name", false, "   ", "demo123456", "", QStringLiteral("请输入用户名和密码")},
      {"spaces for a password", false, "demo", "  ", "", QStringLiteral("请输入用户名和密码")},
      {"no name", true, " ", "123456", "123456", incomplete},
      {"no password", true, "newbie", "", "123456", incomplete},
      {"no confirmation", true, "newbie", "123456", "  ", incomplete},
      {"five characters", true, "newbie", "12345", "12345", QStringLiteral("密码长度不能少于6位")},
      {"length before equality", true, "newbie", "abcde", "vwxyz",
       QStringLiteral("密码长度不能少于6位")},
      {"spaces do not count", true, "newbie", "  12345  ", "  12345  ",
       QStringLiteral("密码长度不能少于6位")},
      {"different", true, "newbie", "123456", "1234567", QStringLiteral("两次输入的密码不一致")},
  };
  LoginScreen* panel = panelCountingSuccess();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.registering) {
      fillRegistration(panel, c.user, c.password, c.confirmation);
      click(panel, "registerButton");
    } else {
      panel->findChild<QTabBar*>(QStringLiteral("loginTabs"))->setCurrentIndex(0);
      type(panel, "loginUsernameField", c.user);
      type(panel, "loginPasswordField", c.password);
      click(panel, "loginButton");
    }
    EXPECT_EQ(snack(), c.shown);
    EXPECT_FALSE(panel->isBusy());
  }
  QTest::qWait(50);
  EXPECT_EQ(innerRequests(kLoginPath), 0);
  EXPECT_EQ(innerRequests(kRegisterPath), 0);
}

TEST_F(LoginScreenTest, PasswordSignInGreetsReportsFailuresSafelyAndTellsTheCaller) {
  struct Case {
    const char* name;
    QString user, password;
    std::function<void(ServiceCatalogue&)> prepare;
    QString shown;
    bool signsIn;
  };
  const std::vector<Case> cases = {
      {"wrong password", "demo", "nope-nope", nullptr,
       QStringLiteral("用户名或密码不正确（AUTH-001）"), false},
      {"banned account (4016)", "demo", "demo123456",
       [](ServiceCatalogue& c) { c.accounts().accountByName("demo")->banned = true; },
       QStringLiteral("登录状态异常，请重新登录（AUTH-001）"), false},
      {"nickname", " demo ", " demo123456 ",
       [](ServiceCatalogue& c) { c.accounts().accountByName("demo")->banned = false; },
       QStringLiteral("登录成功，欢迎回来 ") +
           catalogue->accounts().accountByName("demo")->nickname,
       true},
      {"no nickname: the typed name", "vip", "vip123456",
       [](ServiceCatalogue& c) { c.accounts().accountByName("vip")->nickname.clear(); },
       QStringLiteral("登录成功，欢迎回来 vip"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.prepare) c.prepare(*catalogue);
    *successes = 0;
    LoginScreen* panel = panelCountingSuccess();
    type(panel, "loginUsernameField", c.user);
    type(panel, "loginPasswordField", c.password);
    click(panel, "loginButton");
    EXPECT_TRUE(panel->isBusy());
    ASSERT_TRUE(waitForSnack(c.shown)) << snack().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->isBusy(); }, testing::kWaitLimitMs));
    EXPECT_EQ(*successes, c.signsIn ? 1 : 0);
    EXPECT_EQ(mainAuth().isLoggedIn(), c.signsIn);
    // Typed texts stay after a failure.
    EXPECT_EQ(child<QLineEdit>(panel, "loginPasswordField")->text(), c.password);
    delete panel;
  }
  // The name and password were sent trimmed.
  const auto sent = sealed.innerRequestsTo(kLoginPath);
  ASSERT_GE(sent.size(), 3);
  const Json body = Json::parse(sent[2].body.toStdString());
  EXPECT_EQ(body["name"], "demo");
  EXPECT_EQ(body["password"], "demo123456");
}

TEST_F(LoginScreenTest, TheBrandTextBreaksAtItsCommaAndEachLineFitsAtEveryTextSize) {
  for (const DesktopFontScale scale :
       {DesktopFontScale::standard, DesktopFontScale::large, DesktopFontScale::extraLarge}) {
    theme.setTypography(Typography{DesktopFontFamily::system, DesktopFontWeight::regular,
                                   infoOf(scale).factor});
    LoginScreen* panel = panelCountingSuccess();
    panel->setFixedSize(metrics::kLoginPanelWidth, metrics::kLoginPanelHeight);
    QCoreApplication::processEvents();
    auto* body = child<QLabel>(panel, "loginBrandBody");
    const QStringList lines = body->text().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2);
    for (const QString& line : lines) {
      EXPECT_LE(QFontMetrics(body->font()).horizontalAdvance(line), body->contentsRect().width())
          << line.toStdString() << " at " << infoOf(scale).factor;
    }
    delete panel;
  }
}

TEST_F(LoginScreenTest, RegistrationSolvesTheServicesCaptchaAndSignsIn) {
  LoginScreen* panel = panelCountingSuccess();
  fillRegistration(panel, QStringLiteral("newbie"), QStringLiteral(" 123456 "),
                   QStringLiteral("123456"), QStringLiteral("新人"));
  click(panel, "registerButton");
  ASSERT_TRUE(QTest::qWaitFor([&] { return captchaDialog() != nullptr; }, testing::kWaitLimitMs));
  RotateCaptchaDialog* dialog = captchaDialog();
  EXPECT_EQ(child<QLabel>(dialog, "captchaTitle")->text(), QStringLiteral("注册安全验证"));
  // The button is usable again behind the captcha.
  EXPECT_FALSE(panel->isBusy());
  EXPECT_TRUE(child(panel, "registerButton")->isEnabled());
  // A second click does not open a second captcha.
  click(panel, "registerButton");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->isBusy(); }, testing::kWaitLimitMs));
  EXPECT_EQ(host->findChildren<RotateCaptchaDialog*>().size(), 1);

  solveCaptcha(dialog);
  ASSERT_TRUE(waitForSnack(QStringLiteral("注册成功，欢迎 新人"))) << snack().toStdString();
  EXPECT_EQ(*successes, 1);
  EXPECT_TRUE(mainAuth().isLoggedIn());
  EXPECT_EQ(catalogue->accounts().checkPassword(QStringLiteral("newbie"), QStringLiteral("123456")),
            AccountStore::PasswordCheck::ok);
  // The second request carried the captcha; the dialog is gone.
  const auto sent = sealed.innerRequestsTo(kRegisterPath);
  ASSERT_GE(sent.size(), 2);
  const Json body = Json::parse(sent.back().body.toStdString());
  EXPECT_TRUE(body["captcha_id"].is_string());
  EXPECT_TRUE(body["captcha_angle"].is_number_integer());
  EXPECT_EQ(body["captcha_track"].size(), 2u);
  ASSERT_TRUE(QTest::qWaitFor([&] { return captchaDialog() == nullptr; }, testing::kWaitLimitMs));
  EXPECT_FALSE(panel->isBusy());
}

TEST_F(LoginScreenTest, RegistrationEndsQuietlyOrWithItsOwnTextWhenTheCaptchaGoesWrong) {
  LoginScreen* panel = panelCountingSuccess();
  // Closing the captcha ends the attempt without a message.
  fillRegistration(panel, QStringLiteral("newbie"), QStringLiteral("123456"),
                   QStringLiteral("123456"));
  click(panel, "registerButton");
  ASSERT_TRUE(QTest::qWaitFor([&] { return captchaDialog() != nullptr; }, testing::kWaitLimitMs));
  click(captchaDialog(), "captchaCloseButton");
  ASSERT_TRUE(QTest::qWaitFor([&] { return captchaDialog() == nullptr; }, testing::kWaitLimitMs));
  QTest::qWait(100);
  EXPECT_EQ(snack(), QString());
  EXPECT_FALSE(panel->isBusy());
  EXPECT_EQ(innerRequests(kRegisterPath), 1);

  // The service asks again after a solved captcha.
  router->setOverride("POST", kRegisterPath,
                      api_reply::failure(200, api_reply::codes::searchCaptchaRequired,
                                         QStringLiteral("请先完成安全验证")));
  click(panel, "registerButton");
  ASSERT_TRUE(QTest::qWaitFor([&] { return captchaDialog() != nullptr; }, testing::kWaitLimitMs));
  solveCaptcha(captchaDialog());
  EXPECT_TRUE(waitForSnack(QStringLiteral("验证码已失效，请重新注册"))) << snack().toStdString();
  router->clearOverride("POST", kRegisterPath);
  if (RotateCaptchaDialog* left = captchaDialog()) click(left, "captchaCloseButton");

  // A refusal shows the service's own text; a failed captcha fetch the safe one.
  struct Case {
    const char* name;
    QString user;
    std::function<void()> prepare;
    QString shown;
  };
  const std::vector<Case> cases = {
      {"name taken", QStringLiteral("demo"), nullptr, QStringLiteral("用户名已被注册")},
      {"captcha fetch fails", QStringLiteral("newbie2"),
       [this] { sign_in_scripts::failCaptchaFetch(*router, 500); },
       QStringLiteral("提交信息无效，请检查后重试（VAL-001）")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.prepare) c.prepare();
    EXPECT_TRUE(QTest::qWaitFor([&] { return captchaDialog() == nullptr; }, testing::kWaitLimitMs));
    fillRegistration(panel, c.user, QStringLiteral("123456"), QStringLiteral("123456"));
    click(panel, "registerButton");
    EXPECT_TRUE(waitForSnack(c.shown)) << snack().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !panel->isBusy(); }, testing::kWaitLimitMs));
  }
  EXPECT_EQ(*successes, 0);
  EXPECT_FALSE(mainAuth().isLoggedIn());
}

TEST_F(LoginScreenTest, OneBusyFlagSpinsBothButtonsWhileTabsAndTextsStayUsable) {
  router->setDelay("POST", kLoginPath, 400ms);
  LoginScreen* panel = panelCountingSuccess();
  auto* tabs = child<QTabBar>(panel, "loginTabs");
  type(panel, "loginUsernameField", QStringLiteral("demo"));
  type(panel, "loginPasswordField", QStringLiteral("demo123456"));
  type(panel, "registerEmailField", QStringLiteral("kept@example.com"));
  click(panel, "loginButton");
  for (const char* button : {"loginButton", "registerButton"}) {
    EXPECT_FALSE(child(panel, button)->isEnabled()) << button;
    EXPECT_FALSE(child(panel, (std::string(button) + "Spinner").c_str())->isHidden()) << button;
    EXPECT_EQ(child<QPushButton>(panel, button)->text(), QString()) << button;
  }
  tabs->setCurrentIndex(2);
  EXPECT_EQ(panel->tabIndex(), 2);
  EXPECT_EQ(child<QLabel>(panel, "loginTitle")->text(), QStringLiteral("创建账号"));
  EXPECT_EQ(child<QLabel>(panel, "loginSubtitle")->text(),
            QStringLiteral("加入 澜屿视频，开启你的观影记录"));
  tabs->setCurrentIndex(0);
  EXPECT_EQ(child<QLabel>(panel, "loginTitle")->text(), QStringLiteral("欢迎回来"));
  EXPECT_EQ(child<QLineEdit>(panel, "registerEmailField")->text(),
            QStringLiteral("kept@example.com"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->isBusy(); }, testing::kWaitLimitMs));
  for (const char* button : {"loginButton", "registerButton"}) {
    EXPECT_TRUE(child(panel, button)->isEnabled()) << button;
    EXPECT_TRUE(child(panel, (std::string(button) + "Spinner").c_str())->isHidden()) << button;
  }
  EXPECT_EQ(child<QPushButton>(panel, "registerButton")->text(), QStringLiteral("注册"));
  // The links move between the forms; the close button tells the caller.
  click(panel, "goRegisterLink");
  EXPECT_EQ(panel->tabIndex(), 2);
  click(panel, "goLoginLink");
  EXPECT_EQ(panel->tabIndex(), 0);
  click(panel, "loginCloseButton");
  EXPECT_EQ(*closes, 1);
}

TEST_F(LoginScreenTest, EnterStartsNothingAlsoInsideADialogWithADefaultButton) {
  QDialog dialog(host.get());
  auto* layout = new QVBoxLayout(&dialog);
  LoginScreenServices services;
  services.auth = &mainAuth();
  services.api = main->api.get();
  services.theme = &theme;
  auto* panel = new LoginScreen(std::move(services), {QStringLiteral("澜屿视频"), nullptr, nullptr},
                                &dialog);
  layout->addWidget(panel);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  type(panel, "loginUsernameField", QStringLiteral("demo"));
  type(panel, "loginPasswordField", QStringLiteral("demo123456"));
  // The password shows as bullets.
  EXPECT_EQ(child<QLineEdit>(panel, "loginPasswordField")->displayText(),
            QString(10, QChar(0x2022)));
  for (const char* field : {"loginUsernameField", "loginPasswordField"}) {
    auto* edit = child<QLineEdit>(panel, field);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClick(edit, Qt::Key_Enter);
  }
  child(panel, "loginButton")->setFocus();
  QTest::keyClick(child(panel, "loginButton"), Qt::Key_Return);
  QTest::qWait(200);
  EXPECT_EQ(innerRequests(kLoginPath), 0);
  EXPECT_FALSE(panel->isBusy());
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), 0);
}

TEST_F(LoginScreenTest, APanelThatGoesAwayMidwayLeavesTheSessionAndTouchesNothing) {
  // Closed while a held sign-in runs: no message, no success call; the
  // service saves the session all the same.
  router->setDelay("POST", kLoginPath, 300ms);
  {
    LoginScreen* panel = panelCountingSuccess();
    type(panel, "loginUsernameField", QStringLiteral("demo"));
    type(panel, "loginPasswordField", QStringLiteral("demo123456"));
    click(panel, "loginButton");
    delete panel;
  }
  ASSERT_TRUE(QTest::qWaitFor([&] { return mainAuth().isLoggedIn(); }, testing::kWaitLimitMs));
  QTest::qWait(50);
  EXPECT_EQ(snack(), QString());
  EXPECT_EQ(*successes, 0);
  router->setDelay("POST", kLoginPath, 0ms);

  // The success callback destroys the panel it was called from.
  auto holder = std::make_shared<QPointer<LoginScreen>>();
  LoginScreenInputs inputs;
  inputs.onLoginSuccess = [holder, successes = successes]() -> QCoro::Task<void> {
    ++*successes;
    delete holder->data();
    co_return;
  };
  *holder = makePanel(std::move(inputs));
  type(holder->data(), "loginUsernameField", QStringLiteral("vip"));
  type(holder->data(), "loginPasswordField", QStringLiteral("vip123456"));
  click(holder->data(), "loginButton");
  ASSERT_TRUE(QTest::qWaitFor([&] { return holder->isNull(); }, testing::kWaitLimitMs));
  EXPECT_EQ(*successes, 1);
  QTest::qWait(50);
}

TEST_F(LoginScreenTest, NoPasswordOrTokenReachesTheConsoleOrTheLogAndTokensAreStoredProtected) {
  ConsoleCapture console;
  catalogue->setRegistrationNeedsCaptcha(false);
  struct Case {
    const char* name;
    QString password;
    std::function<void(LoginScreen*)> signIn;
  };
  const std::vector<Case> cases = {
      {"password", QStringLiteral("demo123456"),
       [this](LoginScreen* panel) {
         type(panel, "loginUsernameField", QStringLiteral("demo"));
         type(panel, "loginPasswordField", QStringLiteral("demo123456"));
         click(panel, "loginButton");
       }},
      {"registration", QStringLiteral("s3cret-Pass"),
       [this](LoginScreen* panel) {
         fillRegistration(panel, QStringLiteral("secretive"), QStringLiteral("s3cret-Pass"),
                          QStringLiteral("s3cret-Pass"));
         click(panel, "registerButton");
       }},
      {"QR code", QStringLiteral("demo123456"),
       [this](LoginScreen* panel) {
         panel->findChild<QTabBar*>(QStringLiteral("loginTabs"))->setCurrentIndex(1);
         ASSERT_TRUE(QTest::qWaitFor([&] { return panel->qrToken().has_value(); }, testing::kWaitLimitMs));
         EXPECT_EQ(phone(*panel->qrToken(), QStringLiteral("confirm")), 200);
         step();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoginScreen* panel = panelCountingSuccess();
    c.signIn(panel);
    ASSERT_TRUE(QTest::qWaitFor([&] { return mainAuth().isLoggedIn() && !panel->isBusy(); }, testing::kWaitLimitMs));
    const QString token = *mainAuth().accessToken();
    const QString refresh = *mainAuth().refreshToken();
    const QStringList logged = windows.logLines() + console.lines();
    for (const QString& secret : {c.password, token, refresh}) {
      EXPECT_FALSE(logged.join('\n').contains(secret)) << secret.toStdString();
    }
    // The store's file is written on its worker.
    QTest::qWaitFor([&] {
      return QString::fromStdString(windows.storeFile().value("auth_refresh_token", std::string()))
          .startsWith(QStringLiteral("protected:"));
    }, 5000);
    const Json file = windows.storeFile();
    for (const char* key : {"auth_token", "auth_refresh_token"}) {
      const QString stored = QString::fromStdString(file.value(key, std::string()));
      EXPECT_TRUE(stored.startsWith(QStringLiteral("protected:"))) << key;
      EXPECT_FALSE(stored.contains(token));
    }
    delete panel;
    expectValue(mainAuth().logout());
  }
}

}  // namespace
}  // namespace vorn::testing
