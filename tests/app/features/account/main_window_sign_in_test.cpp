// Signing in from the main window's sidebar against the demo catalogue: a
// refused password is told by the window's snack bar above the sign-in
// dialog, with nothing written into the dialog itself.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>

#include "app/qstring_printer.h"
#include "app/features/shell/catalogue_shell_fixture.h"
#include "app/features/account/login_screen.h"
#include "app/features/shell/main_screen.h"
#include "app/ui/modal_overlay.h"
#include "app/ui/snack_bar.h"
#include "app/ui/window_message.h"
#include "app/features/account/rotate_captcha_dialog.h"
#include "app/theme/theme_controller.h"
#include "support/task_outcome.h"
#include "app/services/session/auth_service.h"
#include "app/ui/clamped_label.h"
#include "support/wait_limit.h"
#include <QTabBar>

namespace vorn {
namespace {

using testing::waitUntil;

class MainWindowSignInTest : public testing::CatalogueShellFixture {};

TEST_F(MainWindowSignInTest, AWrongPasswordIsToldByTheWindowsSnackBarAboveTheDialog) {
  const int main = openMainWindow();
  auto* screen = qobject_cast<MainScreen*>(rootOf(main)->homePage());
  ASSERT_TRUE(waitUntil([&] { return screen->isStartupReady(); }));
  QWidget* window = screen->window();
  window->findChild<QAbstractButton*>(QStringLiteral("userAreaLogin"))->click();
  ModalOverlay* dialog = nullptr;
  LoginScreen* panel = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    dialog = window->findChild<ModalOverlay*>(QStringLiteral("loginDialog"));
    panel = dialog ? dialog->findChild<LoginScreen*>() : nullptr;
    return panel && panel->isVisible();
  }));
  panel->findChild<QLineEdit*>(QStringLiteral("loginUsernameField"))->setText(QStringLiteral("demo"));
  panel->findChild<QLineEdit*>(QStringLiteral("loginPasswordField"))->setText(QStringLiteral("wrong-one"));
  panel->findChild<QAbstractButton*>(QStringLiteral("loginButton"))->click();

  const QString refused = QStringLiteral("用户名或密码不正确（AUTH-001）");
  ASSERT_TRUE(waitUntil([&] { return currentWindowMessage(window) == refused; }, testing::kWaitLimitMs))
      << currentWindowMessage(window).toStdString();
  ASSERT_TRUE(waitUntil([&] { return !panel->isBusy(); }));
  // The window's own bar, shown over the dialog that covers the window.
  auto* bar = window->findChild<SnackBar*>(QStringLiteral("windowMessage"), Qt::FindDirectChildrenOnly);
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->isVisible());
  QWidget* dialogLayer = dialog;
  while (dialogLayer->parentWidget() != window) dialogLayer = dialogLayer->parentWidget();
  const QList<QObject*> stack = window->children();
  EXPECT_GT(stack.indexOf(bar), stack.indexOf(dialogLayer)) << "the bar is under the dialog";
  // The dialog stays open with the typed texts and says nothing itself.
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(panel->findChild<QLineEdit*>(QStringLiteral("loginPasswordField"))->text(),
            QStringLiteral("wrong-one"));
  for (const QLabel* label : panel->findChildren<QLabel*>()) {
    EXPECT_FALSE(label->isVisible() && label->text().contains(QStringLiteral("密码不正确")))
        << label->objectName().toStdString();
  }
}

// The captcha's title is in the window's text colour in both themes: the
// registration's over the sign-in dialog and the search's over the results.
TEST_F(MainWindowSignInTest, CaptchaTitlesReadInBothThemes) {
  const int main = openMainWindow();
  auto* screen = qobject_cast<MainScreen*>(rootOf(main)->homePage());
  ASSERT_TRUE(waitUntil([&] { return screen->isStartupReady(); }));
  QWidget* window = screen->window();
  // The service asks from the second search without a token on.
  catalogue->setSearchCaptchaAfter(1);
  screen->onSearch(QStringLiteral("诛仙"));
  const auto titleColourOfOpenCaptcha = [&](const QString& title) {
    RotateCaptchaDialog* captcha = nullptr;
    EXPECT_TRUE(waitUntil([&] {
      captcha = window->findChild<RotateCaptchaDialog*>();
      return captcha && captcha->isVisible();
    }, testing::kWaitLimitMs)) << title.toStdString();
    if (!captcha) return QString();
    auto* label = captcha->findChild<QLabel*>(QStringLiteral("captchaTitle"));
    EXPECT_EQ(label->text(), title);
    label->ensurePolished();
    const QString colour = label->palette().color(QPalette::WindowText).name();
    captcha->findChild<QAbstractButton*>(QStringLiteral("captchaCloseButton"))->click();
    EXPECT_TRUE(waitUntil([&] { return window->findChild<RotateCaptchaDialog*>() == nullptr; }, testing::kWaitLimitMs));
    return colour;
  };
  for (const ThemeMode mode : {ThemeMode::dark, ThemeMode::light}) {
    const std::string name = themeModeText(mode).toStdString();
    testing::expectValue(rootOf(main)->setThemeMode(mode));
    const QString text = rootOf(main)->theme().theme().colors.textPrimary.name();

    window->findChild<QAbstractButton*>(QStringLiteral("userAreaLogin"))->click();
    LoginScreen* panel = nullptr;
    ASSERT_TRUE(waitUntil([&] {
      panel = window->findChild<LoginScreen*>();
      return panel && panel->isVisible();
    })) << name;
    panel->findChild<QTabBar*>(QStringLiteral("loginTabs"))->setCurrentIndex(2);
    panel->findChild<QLineEdit*>(QStringLiteral("registerUsernameField"))->setText(QStringLiteral("newbie"));
    panel->findChild<QLineEdit*>(QStringLiteral("registerPasswordField"))->setText(QStringLiteral("123456"));
    panel->findChild<QLineEdit*>(QStringLiteral("registerConfirmField"))->setText(QStringLiteral("123456"));
    panel->findChild<QAbstractButton*>(QStringLiteral("registerButton"))->click();
    EXPECT_EQ(titleColourOfOpenCaptcha(QStringLiteral("注册安全验证")).toStdString(), text.toStdString()) << name;
    panel->findChild<QAbstractButton*>(QStringLiteral("loginCloseButton"))->click();
    ASSERT_TRUE(waitUntil([&] { return window->findChild<LoginScreen*>() == nullptr; }, testing::kWaitLimitMs)) << name;

    screen->onSearch(mode == ThemeMode::dark ? QStringLiteral("烽火") : QStringLiteral("长安"));
    EXPECT_EQ(titleColourOfOpenCaptcha(QStringLiteral("安全验证")).toStdString(), text.toStdString()) << name;
  }
}

// A nickname changed on the profile page reaches the sidebar's account area at once.
TEST_F(MainWindowSignInTest, ANewNicknameReachesTheSidebar) {
  const int main = openMainWindow();
  auto* screen = qobject_cast<MainScreen*>(rootOf(main)->homePage());
  ASSERT_TRUE(waitUntil([&] { return screen->isStartupReady(); }));
  QWidget* window = screen->window();
  window->findChild<QAbstractButton*>(QStringLiteral("userAreaLogin"))->click();
  LoginScreen* panel = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    panel = window->findChild<LoginScreen*>();
    return panel && panel->isVisible();
  }));
  panel->findChild<QLineEdit*>(QStringLiteral("loginUsernameField"))->setText(QStringLiteral("demo"));
  panel->findChild<QLineEdit*>(QStringLiteral("loginPasswordField"))->setText(QStringLiteral("demo123456"));
  panel->findChild<QAbstractButton*>(QStringLiteral("loginButton"))->click();
  // A sign-in is several sealed round trips: seconds in a sanitized build on a busy machine.
  ASSERT_TRUE(waitUntil([&] { return window->findChild<LoginScreen*>() == nullptr; }, 30000));
  const auto sidebarName = [&] {
    auto* label = screen->findChild<ClampedLabel*>(QStringLiteral("userAreaNickname"));
    return label ? label->text() : QString();
  };
  ASSERT_TRUE(waitUntil([&] { return !sidebarName().isEmpty(); }));
  ASSERT_NE(sidebarName(), QStringLiteral("新名字"));

  screen->selectNavItem(7);
  QAbstractButton* entry = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    entry = screen->findChild<QAbstractButton*>(QStringLiteral("profileMenuAccount"));
    return entry && entry->isVisible();
  }, testing::kWaitLimitMs));
  entry->click();
  const auto openDialog = [&](const char* name) {
    ModalOverlay* found = nullptr;
    EXPECT_TRUE(waitUntil([&] {
      found = screen->window()->findChild<ModalOverlay*>(QString::fromLatin1(name));
      return found && found->isVisible() && !found->isDismissed();
    }, testing::kWaitLimitMs)) << name;
    return found;
  };
  ModalOverlay* account = openDialog("accountDialog");
  ASSERT_NE(account, nullptr);
  account->findChild<QAbstractButton*>(QStringLiteral("accountActionNickname"))->click();
  ModalOverlay* nickname = openDialog("nicknameDialog");
  ASSERT_NE(nickname, nullptr);
  nickname->findChild<QLineEdit*>(QStringLiteral("nicknameField"))->setText(QStringLiteral("新名字"));
  const int versionBefore = contextOf(main)->auth().authStateVersion();
  nickname->findChild<QAbstractButton*>(QStringLiteral("nicknameSave"))->click();
  ASSERT_TRUE(waitUntil([&] { return contextOf(main)->auth().nickname() == QStringLiteral("新名字"); }, testing::kWaitLimitMs))
      << contextOf(main)->auth().nickname().value_or(QString()).toStdString();
  EXPECT_TRUE(waitUntil([&] { return sidebarName() == QStringLiteral("新名字"); }, testing::kWaitLimitMs))
      << sidebarName().toStdString();
  // Without a change of the session: the pages keyed on it stay as they are.
  EXPECT_EQ(contextOf(main)->auth().authStateVersion(), versionBefore);
}

}  // namespace
}  // namespace vorn
