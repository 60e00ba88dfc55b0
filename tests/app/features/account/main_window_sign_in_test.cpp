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
  ASSERT_TRUE(waitUntil([&] { return currentWindowMessage(window) == refused; }, 5000))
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

}  // namespace
}  // namespace vorn
