// A window's theme font reaches every control in it and the windows it opens
// (dialogs, menus), even for widget classes the system gives a font of their
// own: Windows does so for menus, message boxes, item views and tool tips, in
// its own face and size. Here those class fonts are given as the system would.
// A later change of the font settings reaches them all the same.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>
#include <memory>

#include "app/theme/app_theme.h"

namespace vorn {
namespace {

std::string describe(const QFont& font) {
  return QStringLiteral("%1 %2px %3pt weight %4")
      .arg(font.families().value(0))
      .arg(font.pixelSize())
      .arg(font.pointSizeF())
      .arg(font.weight())
      .toStdString();
}

bool sameChoice(const QFont& a, const QFont& b) {
  return a.families().value(0) == b.families().value(0) && a.pixelSize() == b.pixelSize() &&
         a.weight() == b.weight();
}

TEST(WindowFontTest, EveryControlAndOwnWindowTakesTheThemesFontOverClassFonts) {
  const QFont original = QApplication::font();
  QFont system(QStringLiteral("Serif"));
  system.setPointSize(9);
  const char* const classes[] = {"QMenu", "QMessageBox", "QAbstractItemView", "QTipLabel",
                                 "QTabBar", "QPushButton", "QCheckBox"};
  for (const char* name : classes) QApplication::setFont(system, name);

  // Applied once, then changed while everything is open.
  const AppThemeData themes[] = {
      AppTheme::lightTheme(Typography{DesktopFontFamily::system, DesktopFontWeight::bold, 1.2}),
      AppTheme::lightTheme(Typography{DesktopFontFamily::system, DesktopFontWeight::medium, 1.1}),
  };
  {
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* tabs = new QTabBar;
    tabs->addTab(QStringLiteral("账号登录"));
    column->addWidget(tabs);
    column->addWidget(new QPushButton(QStringLiteral("确定")));
    column->addWidget(new QCheckBox(QStringLiteral("显示弹幕")));
    column->addWidget(new QLineEdit);
    column->addWidget(new QListView);
    auto* menu = new QMenu(&window);
    menu->addAction(QStringLiteral("退出程序"));
    auto* dialog = new QDialog(&window);
    new QPushButton(QStringLiteral("取消"), dialog);

    for (const AppThemeData& theme : themes) {
      const QFont expected = theme.font(theme.text.bodyMedium);
      SCOPED_TRACE(describe(expected));
      AppTheme::applyToWindow(&window, theme);
      window.show();
      dialog->show();
      QCoreApplication::processEvents();

      for (QWidget* widget : window.findChildren<QWidget*>()) {
        if (widget->objectName().startsWith(QLatin1String("qt_"))) continue;
        EXPECT_TRUE(sameChoice(widget->font(), expected))
            << widget->metaObject()->className() << " in "
            << widget->parentWidget()->metaObject()->className() << ": " << describe(widget->font());
      }
      // A tool tip is made when it shows, from its class's font.
      for (const char* name : classes) {
        EXPECT_TRUE(sameChoice(QApplication::font(name), expected))
            << name << ": " << describe(QApplication::font(name));
      }
    }
    dialog->close();
  }
  QApplication::setFont(original);
}

}  // namespace
}  // namespace vorn
