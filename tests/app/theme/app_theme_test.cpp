// The colour space, the scheme derived from the seed, the font-weight rule
// and the themes built from the palettes.
#include "app/theme/app_theme.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPalette>

#include "app/theme/color_scheme.h"
#include "app/theme/theme_controller.h"
#include "app/theme/hct.h"

namespace vorn {
namespace {

QRgb rgbOf(const QColor& color) { return color.rgba(); }

TEST(HctTest, KnownColoursHaveTheirHueChromaAndTone) {
  struct Case {
    QRgb argb;
    double hue, chroma, tone;
  };
  const Case cases[] = {
      {0xFFFF0000, 27.408, 113.358, 53.233},
      {0xFF00FF00, 142.140, 108.410, 87.737},
      {0xFF0000FF, 282.788, 87.231, 32.303},
  };
  for (const Case& c : cases) {
    const Hct hct = hctFromArgb(c.argb);
    EXPECT_NEAR(hct.hue, c.hue, 0.01) << std::hex << c.argb;
    EXPECT_NEAR(hct.chroma, c.chroma, 0.01) << std::hex << c.argb;
    EXPECT_NEAR(hct.tone, c.tone, 0.01) << std::hex << c.argb;
  }
}

TEST(HctTest, ATonalPaletteKeepsItsHueAndMapsChromaIntoSrgb) {
  // Blue's full chroma lies outside sRGB at most tones: those colours are
  // the most colourful sRGB holds at that hue and tone.
  const Hct blue = hctFromArgb(0xFF0000FF);
  const std::pair<int, QRgb> tones[] = {
      {100, 0xFFFFFFFF}, {95, 0xFFF1EFFF}, {90, 0xFFE0E0FF}, {80, 0xFFBEC2FF},
      {70, 0xFF9DA3FF},  {60, 0xFF7C84FF}, {50, 0xFF5A64FF}, {40, 0xFF343DFF},
      {30, 0xFF0000EF},  {20, 0xFF0001AC}, {10, 0xFF00006E}, {0, 0xFF000000},
  };
  for (const auto& [tone, expected] : tones) {
    EXPECT_EQ(argbFromHct(blue.hue, blue.chroma, tone), expected) << "tone " << tone;
  }
}

TEST(ColorSchemeTest, TheTonalSpotSchemeOfTheSeedIsPinned) {
  const ColorScheme light = tonalSpotScheme(AppTheme::kAccent, false);
  const ColorScheme dark = tonalSpotScheme(AppTheme::kAccent, true);
  EXPECT_EQ(rgbOf(light.primary), 0xFF455E91u);
  EXPECT_EQ(rgbOf(light.onPrimary), 0xFFFFFFFFu);
  EXPECT_EQ(rgbOf(light.primaryContainer), 0xFFD8E2FFu);
  EXPECT_EQ(rgbOf(light.secondary), 0xFF575E71u);
  EXPECT_EQ(rgbOf(light.tertiary), 0xFF715573u);
  EXPECT_EQ(rgbOf(light.surfaceContainerHighest), 0xFFE2E2E9u);
  EXPECT_EQ(rgbOf(light.error), 0xFFBA1A1Au);
  EXPECT_EQ(rgbOf(light.outline), 0xFF757780u);
  EXPECT_EQ(rgbOf(dark.primary), 0xFFAEC6FFu);
  EXPECT_EQ(rgbOf(dark.onPrimary), 0xFF122F60u);
  EXPECT_EQ(rgbOf(dark.primaryContainer), 0xFF2C4678u);
  EXPECT_EQ(rgbOf(dark.secondary), 0xFFBFC6DCu);
  EXPECT_EQ(rgbOf(dark.tertiary), 0xFFDFBBDEu);
  EXPECT_EQ(rgbOf(dark.surface), 0xFF111318u);
  EXPECT_EQ(rgbOf(dark.surfaceContainerHighest), 0xFF33353Au);
  EXPECT_EQ(rgbOf(dark.errorContainer), 0xFF93000Au);
  // The primary keeps the seed's hue at the role's tone.
  const Hct seed = hctFromArgb(AppTheme::kAccent);
  const Hct primary = hctFromArgb(rgbOf(dark.primary));
  EXPECT_NEAR(primary.hue, seed.hue, 2.0);
  EXPECT_NEAR(primary.tone, 80.0, 0.5);
}

TEST(AppThemeTest, BothThemesCarryTheirPaletteWithTheirOwnSurfaceAndError) {
  for (const bool dark : {false, true}) {
    const AppThemeData theme = dark ? AppTheme::darkTheme() : AppTheme::lightTheme();
    const ThemePalette palette = dark ? ThemePalette::dark() : ThemePalette::light();
    EXPECT_EQ(theme.dark, dark);
    EXPECT_EQ(theme.colors,
              (DesktopThemeColors{palette.sidebarBackground, palette.selectedNavBackground,
                                  palette.textPrimary, palette.textSecondary, palette.textHint,
                                  palette.border, palette.divider, palette.surfaceVariant}));
    EXPECT_EQ(rgbOf(theme.scheme.surface), rgbOf(palette.surface));
    EXPECT_EQ(rgbOf(theme.scheme.error), 0xFFEF4444u);
    EXPECT_EQ(rgbOf(theme.scheme.primary),
              rgbOf(tonalSpotScheme(AppTheme::kAccent, dark).primary));
    EXPECT_EQ(theme.text.headlineLarge.size, 28);
    EXPECT_EQ(theme.text.headlineLarge.weight, 700);
    EXPECT_EQ(theme.text.titleMedium.weight, 500);
    EXPECT_EQ(theme.text.bodySmall.color, palette.textHint);
    EXPECT_EQ(theme.text.bodyMedium.color, palette.textSecondary);
    EXPECT_EQ(theme.dialogTitle.size, 20);
  }
  EXPECT_EQ(rgbOf(ThemePalette::dark().background), 0xFF0F1117u);
  EXPECT_EQ(rgbOf(ThemePalette::light().background), 0xFFF5F7FBu);
}

TEST(AppThemeTest, FontWeightForShiftsByTheWeightSetting) {
  struct Case {
    DesktopFontWeight setting;
    int design;
    int drawn;
  };
  const Case cases[] = {
      {DesktopFontWeight::bold, 100, 400},    {DesktopFontWeight::bold, 400, 700},
      {DesktopFontWeight::bold, 500, 800},    {DesktopFontWeight::bold, 600, 900},
      {DesktopFontWeight::bold, 900, 900},    {DesktopFontWeight::medium, 400, 500},
      {DesktopFontWeight::medium, 800, 900},  {DesktopFontWeight::medium, 900, 900},
      {DesktopFontWeight::regular, 100, 100}, {DesktopFontWeight::regular, 600, 600},
      {DesktopFontWeight::regular, 900, 900},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AppTheme::fontWeightFor(c.design, c.setting), c.drawn)
        << "setting " << static_cast<int>(c.setting) << " weight " << c.design;
  }
}

TEST(AppThemeTest, TypographyCarriesTheFamilyAndShiftsEachWeightOnce) {
  const Typography bold{DesktopFontFamily::system, DesktopFontWeight::bold, 1.0};
  const TextStyle unweighted = AppTheme::applyTypography(TextStyle{}, bold);
  EXPECT_EQ(unweighted.weight, 700);
  EXPECT_FALSE(unweighted.fontFamily.has_value());
  EXPECT_TRUE(unweighted.fontFamilyFallback.isEmpty());

  const AppThemeData boldTheme = AppTheme::darkTheme(bold);
  EXPECT_EQ(boldTheme.text.headlineLarge.weight, 900);  // 700 shifted once
  EXPECT_EQ(boldTheme.text.bodyLarge.weight, 700);      // 400 shifted once
  EXPECT_EQ(boldTheme.dialogTitle.weight, 900);

  const Typography sfPro{DesktopFontFamily::sfPro, DesktopFontWeight::regular, 1.0};
  const AppThemeData theme = AppTheme::lightTheme(sfPro);
  for (const TextStyle* style : {&theme.text.titleLarge, &theme.text.bodySmall,
                                 &theme.appBarTitle, &theme.inputHint}) {
    EXPECT_EQ(style->fontFamily, QStringLiteral("SFPro"));
    EXPECT_EQ(style->fontFamilyFallback, QStringList{QStringLiteral("PingFang")});
  }
  const AppThemeData other =
      AppTheme::lightTheme({DesktopFontFamily::pingFang, DesktopFontWeight::regular, 1.0});
  EXPECT_TRUE(other.text.titleLarge.fontFamilyFallback.isEmpty());
  // Chinese text always has a font to fall back on, at the window's text scale.
  const QFont font = AppTheme::lightTheme({DesktopFontFamily::system, DesktopFontWeight::regular,
                                           1.25})
                         .font(16, 600);
  EXPECT_TRUE(font.families().contains(AppTheme::kCjkFallbackFamily));
  EXPECT_EQ(font.pixelSize(), 20);
  EXPECT_EQ(font.weight(), QFont::DemiBold);
}

TEST(DesktopThemeColorsTest, LerpGoesChannelByChannelFromThisSetToTheOther) {
  const DesktopThemeColors dark = AppTheme::darkTheme().colors;
  const DesktopThemeColors light = AppTheme::lightTheme().colors;
  EXPECT_EQ(dark.lerp(nullptr, 0.5), dark);
  EXPECT_EQ(dark.lerp(&light, 0.0), dark);
  EXPECT_EQ(dark.lerp(&light, 1.0), light);
  const DesktopThemeColors half = dark.lerp(&light, 0.5);
  EXPECT_EQ(half.sidebarBackground, QColor(0x81, 0x84, 0x8B));
  EXPECT_EQ(half.textPrimary, QColor(0x7D, 0x81, 0x8A));
}

TEST(ThemeModeTest, OnlyLightAndSystemNameTheirModeAnythingElseIsDark) {
  const std::pair<const char*, ThemeMode> cases[] = {
      {"light", ThemeMode::light}, {"system", ThemeMode::system}, {"dark", ThemeMode::dark},
      {"Light", ThemeMode::dark},  {"SYSTEM", ThemeMode::dark},   {"", ThemeMode::dark},
      {"auto", ThemeMode::dark},
  };
  for (const auto& [text, mode] : cases) {
    EXPECT_EQ(themeModeFromText(QString::fromUtf8(text)), mode) << text;
  }
  for (const ThemeMode mode : {ThemeMode::light, ThemeMode::dark, ThemeMode::system}) {
    EXPECT_EQ(themeModeFromText(themeModeText(mode)), mode);
  }
}

TEST(ThemeControllerTest, TheSystemModeFollowsALiveChangeOfTheSystemColours) {
  const QPalette original = QGuiApplication::palette();
  QPalette light = original;
  light.setColor(QPalette::Window, Qt::white);
  QPalette dark = original;
  dark.setColor(QPalette::Window, QColor(30, 30, 30));
  QGuiApplication::setPalette(light);
  ThemeController system;
  system.setMode(ThemeMode::system);
  ThemeController fixed;
  fixed.setMode(ThemeMode::light);
  int changes = 0, fixedChanges = 0;
  QObject::connect(&system, &ThemeController::changed, [&] { ++changes; });
  QObject::connect(&fixed, &ThemeController::changed, [&] { ++fixedChanges; });
  EXPECT_FALSE(system.theme().dark);

  QGuiApplication::setPalette(dark);
  EXPECT_TRUE(system.theme().dark);
  EXPECT_EQ(changes, 1);
  QGuiApplication::setPalette(light);
  EXPECT_FALSE(system.theme().dark);
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(fixedChanges, 0) << "a chosen mode stays";
  EXPECT_FALSE(fixed.theme().dark);
  QGuiApplication::setPalette(original);
}

}  // namespace
}  // namespace vorn
