#include <QStackedWidget>
#include <QTabBar>

#include "app/features/account/login_screen.h"
#include "app/features/account/sign_in_test_support.h"
#include "app/services/session/auth_service.h"
#include "support/wait_limit.h"

namespace vorn::testing {
namespace {

using namespace std::chrono_literals;

const QString kStatusPath = sign_in_scripts::kQrStatusPath;
const QString kExpired = QStringLiteral("二维码已过期，请刷新");

class LoginScreenQrTest : public SignInScreenTest {
 protected:
  LoginScreen* openQrTab() {
    LoginScreenInputs inputs;
    inputs.onLoginSuccess = [successes = successes] { return countSuccess(successes); };
    LoginScreen* panel = makePanel(std::move(inputs));
    selectTab(panel, 1);
    return panel;
  }
  void selectTab(LoginScreen* panel, int index) {
    panel->findChild<QTabBar*>(QStringLiteral("loginTabs"))->setCurrentIndex(index);
  }
  bool waitForCode(LoginScreen* panel) {
    return QTest::qWaitFor([&] { return panel->qrToken().has_value(); }, 5000);
  }
  bool waitForMessage(LoginScreen* panel) {
    return QTest::qWaitFor([&] { return !message(panel).isEmpty(); }, 5000);
  }
  QString message(LoginScreen* panel) {
    auto* views = panel->findChild<QStackedWidget*>(QStringLiteral("qrViews"));
    auto* text = panel->findChild<QLabel*>(QStringLiteral("qrMessage"));
    return views->currentWidget()->isAncestorOf(text) ? text->text() : QString();
  }
  QString countdown(LoginScreen* panel) {
    return panel->findChild<QLabel*>(QStringLiteral("qrCountdown"))->text();
  }
  // A tick, then the reply of a request it started.
  // (A code that ended leaves the flag as it is: its generation has moved on.)
  void stepAndSettle(LoginScreen* panel, int seconds = 1) {
    for (int i = 0; i < seconds; ++i) {
      const int generation = panel->qrGeneration();
      step();
      EXPECT_TRUE(QTest::qWaitFor(
          [&] {
            return !ticker->onTick || !panel->isQrPollInFlight() ||
                   panel->qrGeneration() != generation;
          }, testing::kWaitLimitMs));
    }
  }
  std::shared_ptr<int> successes = std::make_shared<int>(0);
};

TEST_F(LoginScreenQrTest, TheLifetimeOfTheReplyStartsTheCountdown) {
  struct Case {
    const char* name;
    std::optional<Json> expiresIn;
    QString first, afterOneSecond;
  };
  const std::vector<Case> cases = {
      {"absent", std::nullopt, QStringLiteral("有效期 3:00"), QStringLiteral("有效期 2:59")},
      {"null", Json(), QStringLiteral("有效期 3:00"), QStringLiteral("有效期 2:59")},
      {"a real, truncated", Json(179.9), QStringLiteral("有效期 2:59"), QStringLiteral("有效期 2:58")},
      {"65", Json(65), QStringLiteral("有效期 1:05"), QStringLiteral("有效期 1:04")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sign_in_scripts::setQrLifetime(*router, c.expiresIn);
    LoginScreen* panel = openQrTab();
    ASSERT_TRUE(waitForCode(panel));
    EXPECT_EQ(countdown(panel), c.first);
    EXPECT_FALSE(panel->qrImage().isNull());
    stepAndSettle(panel);
    EXPECT_EQ(countdown(panel), c.afterOneSecond);
    delete panel;
  }
  // A lifetime that is not a number fails the creation.
  sign_in_scripts::setQrLifetime(*router, Json("abc"));
  LoginScreen* panel = openQrTab();
  ASSERT_TRUE(waitForMessage(panel));
  EXPECT_EQ(message(panel), QStringLiteral("登录状态异常，请重新登录（AUTH-001）"));
  EXPECT_FALSE(panel->qrToken());
}

TEST_F(LoginScreenQrTest, ACodeOfNoLifetimeEndsAtTheFirstTickWithoutARequest) {
  sign_in_scripts::setQrLifetime(*router, Json(0));
  LoginScreen* panel = openQrTab();
  ASSERT_TRUE(waitForCode(panel));
  step();
  EXPECT_EQ(message(panel), kExpired);
  QTest::qWait(50);
  EXPECT_EQ(innerRequests(kStatusPath), 0);
  // Back on the tab after the end, a new code is made without a click.
  selectTab(panel, 0);
  sign_in_scripts::clearSignInScripts(*router);
  selectTab(panel, 1);
  ASSERT_TRUE(waitForCode(panel));
  EXPECT_EQ(countdown(panel), QStringLiteral("有效期 5:00"));
}

TEST_F(LoginScreenQrTest, StatusRequestsGoAtEveryOtherTickAndNeverTwoAtOnce) {
  LoginScreen* panel = openQrTab();
  ASSERT_TRUE(waitForCode(panel));
  std::vector<int> counts;
  for (int tick = 1; tick <= 6; ++tick) {
    stepAndSettle(panel);
    counts.push_back(innerRequests(kStatusPath));
  }
  EXPECT_EQ(counts, (std::vector<int>{1, 1, 2, 2, 3, 3}));

  // A held reply: later ticks send nothing while it is out.
  sign_in_scripts::holdQrStatus(*router, 400ms);
  step();
  ASSERT_TRUE(QTest::qWaitFor([&] { return innerRequests(kStatusPath) == 4; }, testing::kWaitLimitMs));
  step(4);
  ASSERT_TRUE(panel->isQrPollInFlight());
  QTest::qWait(20);
  EXPECT_EQ(innerRequests(kStatusPath), 4);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->isQrPollInFlight(); }, testing::kWaitLimitMs));
  sign_in_scripts::holdQrStatus(*router, 0ms);
  stepAndSettle(panel);
  EXPECT_EQ(innerRequests(kStatusPath), 5);
  // Still waiting ("pending"): the code stays.
  EXPECT_EQ(message(panel), QString());
  EXPECT_EQ(countdown(panel), QStringLiteral("有效期 4:48"));
}

TEST_F(LoginScreenQrTest, ThePhonesAnswerEndsTheCode) {
  struct Case {
    const char* name;
    QString action;
    QString shown;
  };
  for (const Case& c : {Case{"confirmed", QStringLiteral("confirm"), QString()},
                        Case{"cancelled", QStringLiteral("cancel"), QStringLiteral("二维码已取消")},
                        Case{"expired", QString(), kExpired}}) {
    SCOPED_TRACE(c.name);
    *successes = 0;
    LoginScreen* panel = openQrTab();
    ASSERT_TRUE(waitForCode(panel));
    const QString token = *panel->qrToken();
    if (c.action.isEmpty()) {
      catalogue->clock().advance(catalogue->accounts().qrLifetime() + 1s);
    } else {
      EXPECT_EQ(phone(token, c.action), 200);
    }
    stepAndSettle(panel);
    if (c.shown.isEmpty()) {
      EXPECT_EQ(snack(), QStringLiteral("登录成功"));
      EXPECT_EQ(*successes, 1);
      EXPECT_TRUE(mainAuth().isLoggedIn());
      EXPECT_FALSE(ticker->onTick);
      expectValue(mainAuth().logout());
    } else {
      EXPECT_EQ(message(panel), c.shown);
      EXPECT_FALSE(panel->qrToken());
      EXPECT_EQ(*successes, 0);
      // "刷新二维码" makes a new code.
      click(panel, "qrRetryButton");
      ASSERT_TRUE(waitForCode(panel));
      EXPECT_NE(*panel->qrToken(), token);
    }
    delete panel;
  }
}

TEST_F(LoginScreenQrTest, ACodeRefreshedWhileItsConfirmationIsOnTheWaySignsNobodyIn) {
  LoginScreen* panel = openQrTab();
  ASSERT_TRUE(waitForCode(panel));
  const QString oldToken = *panel->qrToken();
  EXPECT_EQ(phone(oldToken, QStringLiteral("confirm")), 200);
  sign_in_scripts::holdQrStatus(*router, 300ms);
  step();
  ASSERT_TRUE(panel->isQrPollInFlight());
  click(panel, "qrRefreshButton");
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return panel->qrToken() && *panel->qrToken() != oldToken; }, testing::kWaitLimitMs));
  // The old code's confirmation arrives after the refresh.
  QTest::qWait(500);
  EXPECT_FALSE(mainAuth().isLoggedIn());
  EXPECT_EQ(snack(), QString());
  EXPECT_EQ(*successes, 0);
  EXPECT_EQ(message(panel), QString());
}

TEST_F(LoginScreenQrTest, OtherTabsKeepTheCodeAndItsPolling) {
  LoginScreen* panel = openQrTab();
  ASSERT_TRUE(waitForCode(panel));
  const QString token = *panel->qrToken();
  selectTab(panel, 0);
  stepAndSettle(panel, 2);
  selectTab(panel, 1);
  EXPECT_EQ(*panel->qrToken(), token);
  EXPECT_EQ(countdown(panel), QStringLiteral("有效期 4:58"));
  selectTab(panel, 2);
  EXPECT_EQ(phone(token, QStringLiteral("confirm")), 200);
  stepAndSettle(panel, 2);
  EXPECT_EQ(snack(), QStringLiteral("登录成功"));
  EXPECT_EQ(*successes, 1);
}

TEST_F(LoginScreenQrTest, FailingOrTokenlessStatusRepliesShowNothingUntilTheCodeRunsOut) {
  struct Case {
    const char* name;
    std::function<void()> script;
  };
  const std::vector<Case> cases = {
      {"server error", [this] { sign_in_scripts::failQrStatus(*router, 500); }},
      {"dropped", [this] { sign_in_scripts::failQrStatus(*router, 0); }},
      {"confirmed without a token", [this] { sign_in_scripts::confirmQrWithoutToken(*router); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sign_in_scripts::clearSignInScripts(*router);
    sign_in_scripts::setQrLifetime(*router, Json(6));
    c.script();
    LoginScreen* panel = openQrTab();
    ASSERT_TRUE(waitForCode(panel));
    const int before = innerRequests(kStatusPath);
    for (int second = 1; second <= 5; ++second) {
      stepAndSettle(panel);
      EXPECT_EQ(message(panel), QString()) << second;
      EXPECT_EQ(snack(), QString()) << second;
    }
    EXPECT_EQ(countdown(panel), QStringLiteral("有效期 0:01"));
    if (std::string(c.name) != "dropped") {
      EXPECT_EQ(innerRequests(kStatusPath) - before, 3);
    }
    stepAndSettle(panel);
    EXPECT_EQ(message(panel), kExpired);
    EXPECT_FALSE(mainAuth().isLoggedIn());
    delete panel;
  }
}

TEST_F(LoginScreenQrTest, ASessionSavedAsTheCodeRunsOutStillSignsIn) {
  LoginScreen* panel = openQrTab();
  ASSERT_TRUE(waitForCode(panel));
  EXPECT_EQ(phone(*panel->qrToken(), QStringLiteral("confirm")), 200);
  // The code's time runs out the moment the service has saved the session.
  QObject::connect(&mainAuth(), &AuthService::authStateVersionChanged, panel,
                   [this] { clock.advance(10min); });
  stepAndSettle(panel);
  ASSERT_TRUE(mainAuth().isLoggedIn());
  EXPECT_EQ(snack(), QStringLiteral("登录成功"));
  EXPECT_EQ(*successes, 1);
  step();
  EXPECT_EQ(message(panel), QString());
}

TEST_F(LoginScreenQrTest, APanelGoneWithARequestOutSavesNoLaterConfirmation) {
  LoginScreen* panel = openQrTab();
  ASSERT_TRUE(waitForCode(panel));
  EXPECT_EQ(phone(*panel->qrToken(), QStringLiteral("confirm")), 200);
  sign_in_scripts::holdQrStatus(*router, 300ms);
  step();
  ASSERT_TRUE(panel->isQrPollInFlight());
  delete panel;
  QTest::qWait(600);
  EXPECT_FALSE(mainAuth().isLoggedIn());
  EXPECT_EQ(snack(), QString());

  // The success callback may destroy the panel.
  sign_in_scripts::holdQrStatus(*router, 0ms);
  auto holder = std::make_shared<QPointer<LoginScreen>>();
  LoginScreenInputs inputs;
  inputs.onLoginSuccess = [holder]() -> QCoro::Task<void> {
    delete holder->data();
    co_return;
  };
  *holder = makePanel(std::move(inputs));
  selectTab(holder->data(), 1);
  ASSERT_TRUE(waitForCode(holder->data()));
  EXPECT_EQ(phone(*holder->data()->qrToken(), QStringLiteral("confirm")), 200);
  step();
  ASSERT_TRUE(QTest::qWaitFor([&] { return holder->isNull(); }, testing::kWaitLimitMs));
  EXPECT_TRUE(mainAuth().isLoggedIn());
}

TEST(LoginScreenQrTextTest, CountdownAndLifetimeForms) {
  struct Case {
    int seconds;
    const char* shown;
  };
  for (const Case c : {Case{180, "有效期 3:00"}, Case{65, "有效期 1:05"}, Case{9, "有效期 0:09"},
                       Case{0, "有效期 0:00"}}) {
    EXPECT_EQ(LoginScreen::qrCountdownText(c.seconds), QString::fromUtf8(c.shown));
  }
  EXPECT_EQ(LoginScreen::qrLifetimeSeconds(Json::parse(R"({"expires_in":-3.7})")), -3);
  EXPECT_EQ(LoginScreen::qrLifetimeSeconds(Json::parse(R"({"expires_in":1e300})")),
            std::numeric_limits<int>::max());
  EXPECT_THROW(LoginScreen::qrLifetimeSeconds(Json::parse(R"({"expires_in":"180"})")),
               platform::FormatError);
  EXPECT_THROW(LoginScreen::qrLifetimeSeconds(Json::parse(R"({"expires_in":true})")),
               platform::FormatError);
}

}  // namespace
}  // namespace vorn::testing
