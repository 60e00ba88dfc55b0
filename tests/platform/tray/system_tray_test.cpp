#include "platform/tray/system_tray.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <memory>
#include <optional>

namespace vorn::platform {
namespace {

QMenu* shownMenu() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* menu = qobject_cast<QMenu*>(widget); menu && menu->isVisible()) return menu;
  }
  return nullptr;
}

// The program takes its icon out of the tray on its way out (the menu's exit
// item): the receiver of a click may end the tray, menu and all. Inside the
// menu's own handling of the click that would free the menu under Qt, which
// writes to it as the click returns (an uninstrumented write, so the
// sanitizer cannot see it: the test looks at where the report arrives).
TEST(SystemTrayTest, AClickIsReportedAfterTheMenuIsDoneWithItSoItsReceiverMayEndTheTray) {
  std::unique_ptr<SystemTray> tray = createSystemTray();
  tray->setContextMenu({{QStringLiteral("show"), QStringLiteral("显示主窗口")},
                        {QString(), QString(), true, false},
                        {QStringLiteral("exit"), QStringLiteral("退出应用")}});
  bool insideTheClick = false;
  QStringList clicked;
  std::optional<bool> reportedInsideTheClick;
  QObject::connect(tray.get(), &SystemTray::menuItemClicked, [&](const QString& key) {
    clicked << key;
    reportedInsideTheClick = insideTheClick;
    tray.reset();
  });
  tray->popUpContextMenu();
  QMenu* menu = shownMenu();
  ASSERT_NE(menu, nullptr);
  auto* exit = menu->findChild<QAction*>(QStringLiteral("exit"));
  ASSERT_NE(exit, nullptr);
  const QPoint at = menu->actionGeometry(exit).center();
  QTest::mouseMove(menu, at);
  insideTheClick = true;
  QTest::mouseClick(menu, Qt::LeftButton, {}, at);
  insideTheClick = false;
  ASSERT_TRUE(QTest::qWaitFor([&] { return !clicked.isEmpty(); }));
  EXPECT_EQ(reportedInsideTheClick, std::optional<bool>(false));
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(clicked, QStringList{QStringLiteral("exit")});
  EXPECT_EQ(tray, nullptr);
  EXPECT_EQ(shownMenu(), nullptr);
}

}  // namespace
}  // namespace vorn::platform
