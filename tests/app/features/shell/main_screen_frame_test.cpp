// The main screen's frame: the title bar's buttons and the sidebar's items,
// driven by their object names.
#include "app/features/shell/main_screen.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "app/controllers/navigation_controller.h"
#include "app/features/shell/shell_windows_fixture.h"
#include "app/features/shell/window_exit_coordinator.h"
#include "app/features/shell/custom_title_bar.h"
#include "app/features/shell/main_sidebar.h"
#include "app/theme/theme_controller.h"
#include "app/ui/modal_overlay.h"
#include "platform/engine/engine.h"
#include "platform/windows/window_controller.h"

namespace vorn {
namespace {

using testing::waitUntil;

class MainScreenFrameTest : public testing::ShellWindowsFixture {
 protected:
  MainScreen* mainScreenOf(int id) { return qobject_cast<MainScreen*>(rootOf(id)->homePage()); }
  static bool isSelected(MainScreen* screen, int index) {
    auto* item = screen->findChild<SidebarNavItem*>(QStringLiteral("navItem%1").arg(index));
    return item && item->isSelected();
  }
  bool closeDialogShown(int main) {
    auto* dialog = rootOf(main)->findChild<ModalOverlay*>(QStringLiteral("windowCloseDialog"));
    return dialog && dialog->isVisible();
  }
  // Opens the close dialog from the title bar and closes it with 取消, by clicks.
  void openAndCancelTheCloseDialog(int main) {
    QTest::mouseClick(mainScreenOf(main)->findChild<QAbstractButton*>(QStringLiteral("windowCloseButton")),
                      Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return closeDialogShown(main); }));
    auto* cancel = rootOf(main)->findChild<QAbstractButton*>(QStringLiteral("closeDialogCancel"));
    ASSERT_NE(cancel, nullptr);
    QTest::mouseClick(cancel, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !closeDialogShown(main); }));
  }
};

TEST_F(MainScreenFrameTest, TheSidebarListsNineItemsAndSelectsWhatIsClicked) {
  const int main = openMainWindow();
  MainScreen* screen = mainScreenOf(main);
  ASSERT_NE(screen, nullptr);
  ASSERT_NE(screen->findChild<MainSidebar*>(QStringLiteral("sidebar")), nullptr);
  const QStringList labels = {"首页", "全部分类", "排行榜", "排期表", "直播",
                              "收藏", "历史",     "我的",   "设置",   "消息"};
  for (int index = 0; index < 10; ++index) {
    auto* item = screen->findChild<SidebarNavItem*>(QStringLiteral("navItem%1").arg(index));
    if (index == MainSidebar::kSettingsIndex) {
      EXPECT_EQ(item, nullptr);  // the settings tile stands for it
      continue;
    }
    ASSERT_NE(item, nullptr) << index;
    EXPECT_EQ(item->text(), labels[index]);
  }
  EXPECT_TRUE(isSelected(screen, 0));
  EXPECT_NE(screen->page(0), nullptr);
  EXPECT_EQ(screen->page(2), nullptr);  // built on first selection

  QTest::mouseClick(screen->findChild<QWidget*>(QStringLiteral("navItem2")), Qt::LeftButton);
  EXPECT_EQ(screen->selectedIndex(), 2);
  EXPECT_TRUE(isSelected(screen, 2));
  EXPECT_FALSE(isSelected(screen, 0));
  EXPECT_EQ(contextOf(main)->navigation().index(), 2);
  QWidget* ranking = screen->page(2);
  ASSERT_NE(ranking, nullptr);

  QTest::mouseClick(screen->findChild<QWidget*>(QStringLiteral("settingsTile")), Qt::LeftButton);
  EXPECT_EQ(screen->selectedIndex(), 8);
  EXPECT_EQ(contextOf(main)->navigation().index(), 8);
  for (int index : {0, 2, 9}) EXPECT_FALSE(isSelected(screen, index));

  // A switch made elsewhere (the home page's ranking strip) selects the item.
  contextOf(main)->navigation().switchTo();
  EXPECT_EQ(screen->selectedIndex(), 2);
  EXPECT_TRUE(isSelected(screen, 2));
  EXPECT_EQ(screen->page(2), ranking);  // kept, state and all

  // The history button gives a fresh history page every time.
  auto* history = screen->findChild<QAbstractButton*>(QStringLiteral("historyButton"));
  history->click();
  QWidget* firstHistory = screen->page(6);
  history->click();
  EXPECT_EQ(screen->selectedIndex(), 6);
  EXPECT_NE(screen->page(6), firstHistory);
}

TEST_F(MainScreenFrameTest, TheTitleBarNamesTheAppAndItsButtonsActOnTheWindow) {
  const int main = openMainWindow();
  MainScreen* screen = mainScreenOf(main);
  platform::WindowController* window = registry().engine(main)->windowController();
  ASSERT_TRUE(waitUntil([&] { return window->isVisible(); }));
  auto* title = screen->findChild<QLabel*>(QStringLiteral("titleBarTitle"));
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->text(), QStringLiteral("澜屿视频"));
  EXPECT_NE(screen->findChild<QWidget*>(QStringLiteral("titleBarDragArea")), nullptr);

  screen->findChild<QAbstractButton*>(QStringLiteral("windowMaximizeButton"))->click();
  EXPECT_TRUE(waitUntil([&] { return window->isMaximized(); }));
  screen->findChild<QAbstractButton*>(QStringLiteral("windowMaximizeButton"))->click();
  EXPECT_TRUE(waitUntil([&] { return !window->isMaximized(); }));

  // The close button is the window's close request: the close dialog.
  screen->findChild<QAbstractButton*>(QStringLiteral("windowCloseButton"))->click();
  EXPECT_TRUE(rootOf(main)->exits().isHandlingWindowClose());
  EXPECT_TRUE(waitUntil([&] {
    auto* dialog = rootOf(main)->findChild<ModalOverlay*>(QStringLiteral("windowCloseDialog"));
    return dialog && dialog->isVisible();
  }));
}

// The title bar's buttons are for the mouse: when a dialog closes, the keys
// pressed next reach none of them, and no key ever moves onto one.
TEST_F(MainScreenFrameTest, KeysAfterADialogClosesPressNoTitleBarButton) {
  const int main = openMainWindow();
  MainScreen* screen = mainScreenOf(main);
  platform::WindowController* window = registry().engine(main)->windowController();
  ASSERT_TRUE(waitUntil([&] { return window->isVisible(); }));
  auto* bar = screen->findChild<CustomTitleBar*>(QStringLiteral("titleBar"));
  ASSERT_NE(bar, nullptr);
  const QList<QAbstractButton*> buttons = bar->findChildren<QAbstractButton*>();
  ASSERT_GE(buttons.size(), 5);  // theme, history, minimise, maximise, close
  for (QAbstractButton* button : buttons) {
    EXPECT_EQ(button->focusPolicy(), Qt::NoFocus) << button->objectName().toStdString();
  }

  const bool dark = rootOf(main)->theme().theme().dark;
  const int page = screen->selectedIndex();
  ASSERT_NO_FATAL_FAILURE(openAndCancelTheCloseDialog(main));
  QTest::qWait(50);

  // Whatever holds the keys now, it is not a button of the bar, and keys press nothing there.
  QWidget* focus = QApplication::focusWidget();
  EXPECT_FALSE(focus && bar->isAncestorOf(focus) && qobject_cast<QAbstractButton*>(focus))
      << focus->objectName().toStdString();
  for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Space, Qt::Key_Return}) {
    QWidget* target = QApplication::focusWidget();
    if (!target || qobject_cast<QLineEdit*>(target)) break;  // typing in the search box
    QTest::keyClick(target, key);
  }
  QTest::qWait(50);
  EXPECT_EQ(rootOf(main)->theme().theme().dark, dark);
  EXPECT_EQ(screen->selectedIndex(), page);
  EXPECT_FALSE(window->isMaximized());
  EXPECT_FALSE(closeDialogShown(main));
}

// A dialog gives the keys back to what held them before it opened; when nothing
// did, nothing holds them after it (not the next button in the window). The
// window's close request (Alt+F4, the task bar's close) opens it without a
// click, which would take the keys from the field first.
TEST_F(MainScreenFrameTest, ADialogGivesTheKeysBackToWhatHeldThemBefore) {
  const int main = openMainWindow();
  MainScreen* screen = mainScreenOf(main);
  platform::WindowController* window = registry().engine(main)->windowController();
  ASSERT_TRUE(waitUntil([&] { return window->isVisible(); }));
  auto* search = screen->findChild<QWidget*>(QStringLiteral("titleSearchBox"));
  ASSERT_NE(search, nullptr);
  QLineEdit* field = search->findChild<QLineEdit*>();
  ASSERT_NE(field, nullptr);
  for (QWidget* before : {static_cast<QWidget*>(field), static_cast<QWidget*>(nullptr)}) {
    SCOPED_TRACE(before ? "the search field held the keys" : "nothing held the keys");
    if (before) {
      before->setFocus(Qt::OtherFocusReason);
    } else if (QWidget* focused = rootOf(main)->window()->focusWidget()) {
      focused->clearFocus();
    }
    window->close();
    ASSERT_TRUE(waitUntil([&] { return closeDialogShown(main); }));
    auto* cancel = rootOf(main)->findChild<QAbstractButton*>(QStringLiteral("closeDialogCancel"));
    ASSERT_NE(cancel, nullptr);
    QTest::mouseClick(cancel, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !closeDialogShown(main); }));
    QCoreApplication::processEvents();
    // The root holds the keys for nobody.
    QWidget* after = rootOf(main)->window()->focusWidget();
    if (before) {
      EXPECT_EQ(after, before);
    } else {
      EXPECT_TRUE(!after || after == rootOf(main)) << after->objectName().toStdString();
    }
  }
}

}  // namespace
}  // namespace vorn
