#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QRgb>
#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

#include "app/services/preferences/desktop_font_settings.h"
#include "app/theme/color_scheme.h"
#include "app/theme/desktop_theme_colors.h"

namespace vorn {

// Which theme the shell shows: "light", "dark" or "system" (the platform's).
enum class ThemeMode { light, dark, system };

// The eleven colours a theme is built from.
struct ThemePalette {
  QColor background;
  QColor border;
  QColor card;
  QColor divider;
  QColor sidebarBackground;
  QColor selectedNavBackground;
  QColor surface;
  QColor surfaceVariant;
  QColor textHint;
  QColor textPrimary;
  QColor textSecondary;

  static ThemePalette dark();
  static ThemePalette light();
};

// The font settings a theme is built with.
struct Typography {
  DesktopFontFamily family = DesktopFontFamily::system;
  DesktopFontWeight weight = DesktopFontWeight::regular;
  double textScale = 1.0;  // the window's text size factor
};

// A text's look: size in logical pixels, a design weight (100..900), colour
// and family; the family of nothing is the platform's default font.
struct TextStyle {
  double size = 14;
  std::optional<int> weight;
  QColor color;
  std::optional<QString> fontFamily;
  QStringList fontFamilyFallback;
};

// The type-scale roles of a theme.
struct TextTheme {
  TextStyle displayLarge, displayMedium, displaySmall;
  TextStyle headlineLarge, headlineMedium, headlineSmall;
  TextStyle titleLarge, titleMedium, titleSmall;
  TextStyle bodyLarge, bodyMedium, bodySmall;
  TextStyle labelLarge, labelMedium, labelSmall;
};

// One complete theme: what every screen of a window reads its colours,
// fonts and sizes from.
struct AppThemeData {
  bool dark = true;
  ThemePalette palette;
  ColorScheme scheme;
  DesktopThemeColors colors;
  TextTheme text;
  TextStyle appBarTitle;
  TextStyle dialogTitle;
  TextStyle dialogContent;
  TextStyle inputHint;
  Typography typography;
  std::optional<QString> fontFamily;
  QStringList fontFamilyFallback;

  // The font of a style, at the window's text scale, with the CJK fallback.
  QFont font(const TextStyle& style) const;
  // A font of this theme's family at a size and a design weight (shifted by
  // the weight setting).
  QFont font(double size, int designWeight = 400) const;
  // The weight to draw a design weight with under this theme's setting.
  int fontWeightFor(int designWeight) const;
};

// The application's two themes and its font rules. Themes are values built
// on request from the settings given; nothing is kept between calls except
// the colour schemes, derived once from the seed.
class AppTheme {
 public:
  // Colours shared by both themes.
  static constexpr QRgb kAccent = 0xFF5B8DEF;        // the seed; raised buttons, focus
  static constexpr QRgb kAccentViolet = 0xFF7C4DFF;  // the end of the brand gradient
  static constexpr QRgb kError = 0xFFEF4444;
  static constexpr QRgb kOnAccent = 0xFFFFFFFF;  // text and icons over the colours above
  // Fallback for Chinese text when the chosen family has no such glyphs.
  static const QString kCjkFallbackFamily;

  static AppThemeData lightTheme(const Typography& typography = {});
  static AppThemeData darkTheme(const Typography& typography = {});
  static AppThemeData themeFor(ThemeMode mode, const Typography& typography = {});

  // The design weight (100, 200, .. 900) shifted by the weight setting: bold
  // +3 steps, medium +1, regular none, held within 100..900.
  static int fontWeightFor(int designWeight, DesktopFontWeight setting);
  // The style with the family and fallback of the setting and its weight
  // (400 when it has none) shifted by fontWeightFor.
  static TextStyle applyTypography(TextStyle style, const Typography& typography);

  // The families a style with this family and fallback list draws with.
  // The platform's default with the Chinese fallback for no family, and
  // while a shipped family's faces are not registered yet (BundledFonts);
  // else the family and its fallback, which resolve to the shipped faces.
  static QStringList fontFamiliesToDraw(const std::optional<QString>& family,
                                        const QStringList& fallback);
  // Gives the font the families to draw, and for a shipped family with a
  // single weight its one face (BundledFonts::soleStyleNameOf), so that bold
  // weights draw that face emboldened.
  static void setFamiliesToDraw(QFont& font, const std::optional<QString>& family,
                                const QStringList& fallback);

  // The family name and fallback list of a family setting.
  static std::optional<QString> fontFamilyOf(DesktopFontFamily family);
  static QStringList fontFamilyFallbackOf(DesktopFontFamily family);

  // The one style sheet of a window's screens, and the palette that the
  // toolkit's own widgets (scroll areas, labels, fields) take their colours from.
  static QString styleSheet(const AppThemeData& theme);
  static QPalette qtPalette(const AppThemeData& theme);
  // A colour as a style sheet writes it: "#rrggbb", or "rgba(r, g, b, a)" when
  // it is not opaque.
  static QString cssColor(const QColor& color);
  // Gives `root` the theme's palette, font and style sheet, and the top-level
  // widget that holds it too: dialogs, drop-downs and messages laid straight
  // on the window then look like the pages under them.
  static void applyToWindow(QWidget* root, const AppThemeData& theme);

  // Whether the platform asks for a dark look (the "system" mode): on Windows
  // the user's app theme, elsewhere the toolkit's palette.
  static bool systemPrefersDark();
};

// "light" and "system" name those modes; anything else is dark.
ThemeMode themeModeFromText(const QString& text);
QString themeModeText(ThemeMode mode);

}  // namespace vorn
