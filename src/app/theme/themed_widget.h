#pragma once

#include <QColor>
#include <QString>
#include <functional>

class QAbstractButton;
class QFont;
class QLabel;
class QPalette;
class QWidget;

namespace vorn {

enum class AppIcon;

struct AppThemeData;
struct DesktopThemeColors;
class ThemeController;

// Picks a colour out of a theme.
using ThemeColorPick = std::function<QColor(const AppThemeData&)>;

// A widget's own look that follows the window's theme: `apply` runs now and
// again on every change of `theme`, for as long as the widget lives. A second
// binding under the same `aspect` on the same widget replaces the first, so a
// widget restyled on a state change keeps one binding.
void bindToTheme(QWidget* widget, const ThemeController& theme, const QString& aspect,
                 std::function<void(const AppThemeData&)> apply);

// The widget's own style sheet, `make(theme)` now and after every switch.
void setThemedStyleSheet(QWidget* widget, const ThemeController& theme,
                         std::function<QString(const AppThemeData&)> make);

// The widget's own palette: its palette of the moment changed by `adjust`,
// now and after every switch.
void setThemedPalette(QWidget* widget, const ThemeController& theme,
                      std::function<void(QPalette&, const AppThemeData&)> adjust);

// The label's picture: the icon at `size` in `pick(theme)`, now and after every switch.
void setThemedIcon(QLabel* label, const ThemeController& theme, AppIcon icon,
                   QColor DesktopThemeColors::*role, int size);

// The button's icon in `role`, now and after every switch.
void setThemedIcon(QAbstractButton* button, const ThemeController& theme, AppIcon icon,
                   QColor DesktopThemeColors::*role, int size);

// The label's text in `pick(theme)`, now and after every switch.
void setThemedLabelColor(QLabel* label, const ThemeController& theme,
                         std::function<QColor(const AppThemeData&)> pick);
// The label's text in one of the theme's desktop colours.
void setThemedLabelColor(QLabel* label, const ThemeController& theme,
                         QColor DesktopThemeColors::*role);

// The widget's own font, `theme.font(size, designWeight)` now and after every change, so the
// user's font family, weight and text size reach it.
void setThemedFont(QWidget* widget, const ThemeController& theme, double size,
                   int designWeight = 400);
// The same for a font made otherwise from the theme (a text style, letter spacing).
void setThemedFont(QWidget* widget, const ThemeController& theme,
                   std::function<QFont(const AppThemeData&)> make);

// A plain-text line of a clickable card: it wraps rather than being cut, lets the mouse
// through to the card, and takes the theme's font and `role` colour now and after every change.
QLabel* newCardTextLabel(const QString& text, QWidget* parent, const ThemeController& theme,
                         double size, int designWeight, QColor DesktopThemeColors::*role);

}  // namespace vorn
