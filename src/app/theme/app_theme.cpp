#include "app/theme/app_theme.h"

#include "app/theme/bundled_fonts.h"

#include <QGuiApplication>
#include <QPalette>
#include <algorithm>
#include <cmath>
#include <optional>

#if defined(Q_OS_WIN)
#include <windows.h>
#endif

namespace vorn {

const QString AppTheme::kCjkFallbackFamily = QStringLiteral("Noto Sans CJK SC");

namespace {

constexpr int kLightestWeight = 100;
constexpr int kHeaviestWeight = 900;
constexpr int kWeightStep = 100;

QColor rgb(QRgb value) { return QColor::fromRgba(value); }

// The scheme of a brightness, derived once; the theme puts its own surface
// and error colours in.
const ColorScheme& derivedScheme(bool dark) {
  static const ColorScheme light = tonalSpotScheme(AppTheme::kAccent, false);
  static const ColorScheme darkScheme = tonalSpotScheme(AppTheme::kAccent, true);
  return dark ? darkScheme : light;
}

TextStyle style(double size, std::optional<int> weight, const QColor& color) {
  return TextStyle{size, weight, color, std::nullopt, {}};
}

// The toolkit's type scale, with the sizes, weights and colours the theme sets.
TextTheme textThemeOf(const ThemePalette& palette, const ColorScheme& scheme) {
  const QColor onSurface = scheme.onSurface;
  TextTheme text;
  text.displayLarge = style(57, 400, onSurface);
  text.displayMedium = style(45, 400, onSurface);
  text.displaySmall = style(36, 400, onSurface);
  text.headlineLarge = style(28, 700, palette.textPrimary);
  text.headlineMedium = style(22, 600, palette.textPrimary);
  text.headlineSmall = style(24, 400, onSurface);
  text.titleLarge = style(18, 600, palette.textPrimary);
  text.titleMedium = style(16, 500, palette.textPrimary);
  text.titleSmall = style(14, 500, onSurface);
  text.bodyLarge = style(15, 400, palette.textPrimary);
  text.bodyMedium = style(14, 400, palette.textSecondary);
  text.bodySmall = style(12, 400, palette.textHint);
  text.labelLarge = style(14, 500, onSurface);
  text.labelMedium = style(12, 500, onSurface);
  text.labelSmall = style(11, 500, onSurface);
  return text;
}

void applyTypographyToAll(TextTheme& text, const Typography& typography) {
  for (TextStyle* role :
       {&text.displayLarge, &text.displayMedium, &text.displaySmall, &text.headlineLarge,
        &text.headlineMedium, &text.headlineSmall, &text.titleLarge, &text.titleMedium,
        &text.titleSmall, &text.bodyLarge, &text.bodyMedium, &text.bodySmall, &text.labelLarge,
        &text.labelMedium, &text.labelSmall}) {
    *role = AppTheme::applyTypography(*role, typography);
  }
}

AppThemeData buildTheme(bool dark, const ThemePalette& palette, const Typography& typography) {
  AppThemeData theme;
  theme.dark = dark;
  theme.palette = palette;
  theme.typography = typography;
  theme.fontFamily = AppTheme::fontFamilyOf(typography.family);
  theme.fontFamilyFallback = AppTheme::fontFamilyFallbackOf(typography.family);
  theme.scheme = derivedScheme(dark);
  theme.scheme.surface = palette.surface;
  theme.scheme.error = rgb(AppTheme::kError);
  theme.colors = DesktopThemeColors{palette.sidebarBackground, palette.selectedNavBackground,
                                    palette.textPrimary,       palette.textSecondary,
                                    palette.textHint,          palette.border,
                                    palette.divider,           palette.surfaceVariant};
  theme.appBarTitle = AppTheme::applyTypography(style(18, 600, palette.textPrimary), typography);
  theme.dialogTitle = AppTheme::applyTypography(style(20, 600, palette.textPrimary), typography);
  theme.dialogContent =
      AppTheme::applyTypography(style(14, std::nullopt, palette.textSecondary), typography);
  theme.inputHint =
      AppTheme::applyTypography(style(14, std::nullopt, palette.textHint), typography);
  theme.text = textThemeOf(palette, theme.scheme);
  // The type scale's weights are shifted here, once.
  applyTypographyToAll(theme.text, typography);
  return theme;
}

}  // namespace

ThemePalette ThemePalette::dark() {
  return ThemePalette{rgb(0xFF0F1117), rgb(0xFF2D3142), rgb(0xFF1E2130), rgb(0xFF1E2130),
                      rgb(0xFF12141C), rgb(0xFF2D3142), rgb(0xFF1A1D29), rgb(0xFF252836),
                      rgb(0xFF6B7280), rgb(0xFFE8EAED), rgb(0xFF9CA3AF)};
}

ThemePalette ThemePalette::light() {
  return ThemePalette{rgb(0xFFF5F7FB), rgb(0xFFD9DEE9), rgb(0xFFFFFFFF), rgb(0xFFE5E9F2),
                      rgb(0xFFEFF3FA), rgb(0xFFDCE7FF), rgb(0xFFFFFFFF), rgb(0xFFEEF1F7),
                      rgb(0xFF667085), rgb(0xFF111827), rgb(0xFF344054)};
}

QFont AppThemeData::font(const TextStyle& style) const {
  QFont font;
  AppTheme::setFamiliesToDraw(font, style.fontFamily, style.fontFamilyFallback);
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(style.size * typography.textScale))));
  font.setWeight(static_cast<QFont::Weight>(style.weight.value_or(400)));
  return font;
}

QFont AppThemeData::font(double size, int designWeight) const {
  TextStyle style;
  style.size = size;
  style.weight = fontWeightFor(designWeight);
  style.fontFamily = fontFamily;
  style.fontFamilyFallback = fontFamilyFallback;
  return font(style);
}

int AppThemeData::fontWeightFor(int designWeight) const {
  return AppTheme::fontWeightFor(designWeight, typography.weight);
}

AppThemeData AppTheme::lightTheme(const Typography& typography) {
  return buildTheme(false, ThemePalette::light(), typography);
}

AppThemeData AppTheme::darkTheme(const Typography& typography) {
  return buildTheme(true, ThemePalette::dark(), typography);
}

AppThemeData AppTheme::themeFor(ThemeMode mode, const Typography& typography) {
  const bool dark = mode == ThemeMode::dark || (mode == ThemeMode::system && systemPrefersDark());
  return dark ? darkTheme(typography) : lightTheme(typography);
}

int AppTheme::fontWeightFor(int designWeight, DesktopFontWeight setting) {
  const int settingValue = infoOf(setting).value;
  const int shift = settingValue == 700 ? 3 : (settingValue == 500 ? 1 : 0);
  const int step = std::clamp((designWeight - kLightestWeight) / kWeightStep, 0, 8) + shift;
  return kLightestWeight + std::clamp(step, 0, 8) * kWeightStep;
}

TextStyle AppTheme::applyTypography(TextStyle style, const Typography& typography) {
  style.fontFamily = fontFamilyOf(typography.family);
  style.fontFamilyFallback = fontFamilyFallbackOf(typography.family);
  style.weight = fontWeightFor(style.weight.value_or(400), typography.weight);
  return style;
}

void AppTheme::setFamiliesToDraw(QFont& font, const std::optional<QString>& family,
                                 const QStringList& fallback) {
  const QStringList families = fontFamiliesToDraw(family, fallback);
  font.setFamilies(families);
  // Set even when empty: a font made from the application's font would keep its face.
  const bool shipped = family && families.first() == *family;
  font.setStyleName(shipped ? BundledFonts::soleStyleNameOf(*family) : QString());
}

QStringList AppTheme::fontFamiliesToDraw(const std::optional<QString>& family,
                                         const QStringList& fallback) {
  const BundledFonts& shipped = BundledFonts::instance();
  if (!family || !shipped.isReadyName(*family) ||
      !std::all_of(fallback.begin(), fallback.end(),
                   [&shipped](const QString& name) { return shipped.isReadyName(name); })) {
    return {kCjkFallbackFamily};
  }
  // The toolkit tries a family's substitutes only after every family listed:
  // the Chinese fallback here would come before the shipped faces.
  return QStringList{*family} + fallback;
}

std::optional<QString> AppTheme::fontFamilyOf(DesktopFontFamily family) {
  return infoOf(family).fontFamily;
}

QStringList AppTheme::fontFamilyFallbackOf(DesktopFontFamily family) {
  if (family == DesktopFontFamily::sfPro) return {QStringLiteral("PingFang")};
  return {};
}

namespace {

// The user's app theme on Windows, as the host reads it for the native title
// bar ("AppsUseLightTheme" 0 is dark, any other number light); nothing when
// the value is missing or not a number. The toolkit's palette stays light
// there whatever the user chose.
std::optional<bool> windowsAppThemeIsDark() {
#if defined(Q_OS_WIN)
  DWORD lightTheme = 0;
  DWORD size = sizeof(lightTheme);
  const LSTATUS status = RegGetValueW(
      HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
      L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &lightTheme, &size);
  if (status != ERROR_SUCCESS) return std::nullopt;
  return lightTheme == 0;
#else
  return std::nullopt;
#endif
}

}  // namespace

bool AppTheme::systemPrefersDark() {
  if (const std::optional<bool> dark = windowsAppThemeIsDark()) return *dark;
  return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

ThemeMode themeModeFromText(const QString& text) {
  if (text == u"light") return ThemeMode::light;
  if (text == u"system") return ThemeMode::system;
  return ThemeMode::dark;
}

QString themeModeText(ThemeMode mode) {
  switch (mode) {
    case ThemeMode::light:
      return QStringLiteral("light");
    case ThemeMode::system:
      return QStringLiteral("system");
    case ThemeMode::dark:
      break;
  }
  return QStringLiteral("dark");
}

}  // namespace vorn
