// The program's font on every control under Windows. The system gives some
// widget classes fonts of their own (menus, message boxes, item views, tool
// tips: its metrics' faces), which a widget of such a class takes over the
// font of the window it sits in, and windows of their own (dialogs, menus)
// start from the application's font, not their parent's. Once a window has
// the theme's font, none of them may draw in the system's face.
// A later change of the font settings reaches them all the same.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>
#include <string>

#include "app/theme/app_theme.h"
#include "windows_test_support.h"

namespace vorn {
namespace {

std::string describe(const QFont& font) {
  return QStringLiteral("%1 %2px weight %3")
      .arg(font.families().value(0))
      .arg(font.pixelSize())
      .arg(font.weight())
      .toStdString();
}

// Family, size and weight: what the user's font settings choose.
bool sameChoice(const QFont& a, const QFont& b) {
  return a.families().value(0) == b.families().value(0) && a.pixelSize() == b.pixelSize() &&
         a.weight() == b.weight();
}

TEST(WindowsWidgetFonts, EveryControlAndOwnWindowTakesTheThemesFontNotTheSystemsClassFonts) {
  test::testApplication();
  // The largest text, bold: far from any face or size the system picks; then
  // changed while everything is open, as the stored settings arrive after the
  // window was built.
  const AppThemeData themes[] = {
      AppTheme::darkTheme(Typography{DesktopFontFamily::system, DesktopFontWeight::bold, 1.3}),
      AppTheme::darkTheme(Typography{DesktopFontFamily::system, DesktopFontWeight::medium, 1.1}),
  };

  auto window = std::make_unique<QWidget>();
  auto* column = new QVBoxLayout(window.get());
  auto* tabs = new QTabBar(window.get());
  tabs->addTab(QStringLiteral("账号登录"));
  tabs->addTab(QStringLiteral("扫码登录"));
  column->addWidget(tabs);
  column->addWidget(new QPushButton(QStringLiteral("确定"), window.get()));
  column->addWidget(new QCheckBox(QStringLiteral("显示弹幕"), window.get()));
  column->addWidget(new QRadioButton(QStringLiteral("最小化到托盘"), window.get()));
  column->addWidget(new QToolButton(window.get()));
  column->addWidget(new QLineEdit(QStringLiteral("用户名"), window.get()));
  column->addWidget(new QLabel(QStringLiteral("查看全部"), window.get()));
  auto* combo = new QComboBox(window.get());
  combo->addItems({QStringLiteral("自动"), QStringLiteral("高清")});
  column->addWidget(combo);
  column->addWidget(new QListView(window.get()));
  column->addWidget(new QPlainTextEdit(window.get()));
  column->addWidget(new QStatusBar(window.get()));
  // Windows of their own, made with the window as parent.
  auto* menu = new QMenu(window.get());
  menu->addAction(QStringLiteral("退出程序"));
  auto* dialog = new QDialog(window.get());
  new QPushButton(QStringLiteral("取消"), dialog);

  for (const AppThemeData& theme : themes) {
    const QFont expected = theme.font(theme.text.bodyMedium);
    SCOPED_TRACE(describe(expected));
    AppTheme::applyToWindow(window.get(), theme);
    window->show();
    dialog->show();
    menu->popup(window->geometry().center());
    QApplication::processEvents();

    int walked = 0;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
      if (widget->objectName().startsWith(QLatin1String("qt_"))) continue;  // the toolkit's insides
      ++walked;
      EXPECT_TRUE(sameChoice(widget->font(), expected))
          << widget->metaObject()->className() << ": " << describe(widget->font()) << ", not "
          << describe(expected);
    }
    EXPECT_GE(walked, 14);
    // A tool tip is a window the toolkit makes for the moment; it starts from
    // the class font of its kind.
    for (const char* kind : {"QTipLabel", "QMenu", "QMessageBox", "QAbstractItemView"}) {
      EXPECT_TRUE(sameChoice(QApplication::font(kind), expected))
          << kind << ": " << describe(QApplication::font(kind));
    }
  }
  menu->close();
  dialog->close();
}

}  // namespace
}  // namespace vorn
