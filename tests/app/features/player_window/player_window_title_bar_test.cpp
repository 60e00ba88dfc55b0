// The player window's title bar: the title is cut to the width it is laid
// out with, and shown whole again when the bar widens.
#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include "app/features/player_window/player_window_title_bar.h"
#include "app/theme/theme_controller.h"

namespace vorn {
namespace {

TEST(PlayerWindowTitleBarTest, TheTitleFollowsTheWidthTheBarIsLaidOutWith) {
  ThemeController theme;
  QWidget window;
  auto* column = new QVBoxLayout(&window);
  column->setContentsMargins(0, 0, 0, 0);
  auto* bar = new PlayerWindowTitleBar({}, theme, &window);
  column->addWidget(bar);
  column->addStretch(1);
  const QString title = QStringLiteral("Saltwater Orchard: the last harvest on a flooding coast");
  bar->setTitle(title);
  window.resize(1280, 200);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  auto* label = bar->findChild<QLabel*>(QStringLiteral("playerTitleBarTitle"));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), title);
  EXPECT_EQ(label->toolTip(), title);
  EXPECT_EQ(bar->title(), title);

  // Narrower than the title: cut with an ellipsis, whole again once wide.
  window.resize(420, 200);
  EXPECT_TRUE(QTest::qWaitFor([&] { return label->text().endsWith(QChar(0x2026)); }));
  EXPECT_EQ(bar->title(), title);
  window.resize(1280, 200);
  EXPECT_TRUE(QTest::qWaitFor([&] { return label->text() == title; }));

  // A title set while wide is not cut to an earlier width.
  bar->setTitle(QStringLiteral("烽火山河录"));
  EXPECT_EQ(label->text(), QStringLiteral("烽火山河录"));
}

}  // namespace
}  // namespace vorn
