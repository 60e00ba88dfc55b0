// A colour bound to the theme stays after the style sheet style polishes the
// widget again: that style puts back the palette it found at its last polish.
#include "app/theme/themed_widget.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QVBoxLayout>

#include "app/theme/app_theme.h"
#include "app/theme/theme_controller.h"

namespace vorn {
namespace {

TEST(ThemedWidgetTest, ABoundLabelColourOutlivesALaterChangeOfAnAncestorsStyleSheet) {
  ThemeController theme;
  theme.setMode(ThemeMode::dark);
  QWidget window;
  // The window's sheet follows the theme first, as the root's does.
  QObject::connect(&theme, &ThemeController::changed, &window,
                   [&] { window.setStyleSheet(AppTheme::styleSheet(theme.theme())); });
  window.setStyleSheet(AppTheme::styleSheet(theme.theme()));
  auto* column = new QVBoxLayout(&window);
  auto* card = new QWidget;
  card->setObjectName(QStringLiteral("card"));
  column->addWidget(card);
  auto* cardColumn = new QVBoxLayout(card);
  auto* title = new QLabel(QStringLiteral("全部分类"));
  cardColumn->addWidget(title);
  setThemedLabelColor(title, theme, &DesktopThemeColors::textPrimary);
  // A sheet of the card that follows the font settings, as the pages' pills do.
  setThemedStyleSheet(card, theme, [](const AppThemeData& now) {
    return QStringLiteral("#card { border-radius: %1px; }").arg(qRound(10 * now.typography.textScale));
  });
  window.show();

  theme.setMode(ThemeMode::light);
  const QColor light = theme.theme().colors.textPrimary;
  EXPECT_EQ(title->palette().color(QPalette::WindowText), light);
  theme.setTypography(Typography{DesktopFontFamily::system, DesktopFontWeight::regular, 1.3});
  title->ensurePolished();
  EXPECT_EQ(title->palette().color(QPalette::WindowText), light)
      << "the dark theme's text colour came back";
}

}  // namespace
}  // namespace vorn
