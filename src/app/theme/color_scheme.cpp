#include "app/theme/color_scheme.h"

#include "app/theme/hct.h"

namespace vorn {

namespace {

// The colours of one hue and chroma at every tone.
class TonalPalette {
 public:
  TonalPalette(double hue, double chroma) : hue_(hue), chroma_(chroma) {}
  QColor tone(double tone) const { return QColor::fromRgb(argbFromHct(hue_, chroma_, tone)); }

 private:
  double hue_;
  double chroma_;
};

// A role's tone in the light and in the dark scheme.
struct Tones {
  double light;
  double dark;
  double of(bool dark) const { return dark ? this->dark : light; }
};

}  // namespace

ColorScheme tonalSpotScheme(QRgb seed, bool dark) {
  const Hct source = hctFromArgb(seed);
  const TonalPalette primary(source.hue, 36.0);
  const TonalPalette secondary(source.hue, 16.0);
  const TonalPalette tertiary(source.hue + 60.0, 24.0);
  const TonalPalette neutral(source.hue, 6.0);
  const TonalPalette neutralVariant(source.hue, 8.0);
  const TonalPalette error(25.0, 84.0);
  auto at = [dark](const TonalPalette& palette, Tones tones) { return palette.tone(tones.of(dark)); };

  ColorScheme scheme;
  scheme.dark = dark;
  scheme.primary = at(primary, {40, 80});
  scheme.onPrimary = at(primary, {100, 20});
  scheme.primaryContainer = at(primary, {90, 30});
  scheme.onPrimaryContainer = at(primary, {10, 90});
  scheme.secondary = at(secondary, {40, 80});
  scheme.onSecondary = at(secondary, {100, 20});
  scheme.secondaryContainer = at(secondary, {90, 30});
  scheme.onSecondaryContainer = at(secondary, {10, 90});
  scheme.tertiary = at(tertiary, {40, 80});
  scheme.onTertiary = at(tertiary, {100, 20});
  scheme.tertiaryContainer = at(tertiary, {90, 30});
  scheme.onTertiaryContainer = at(tertiary, {10, 90});
  scheme.error = at(error, {40, 80});
  scheme.onError = at(error, {100, 20});
  scheme.errorContainer = at(error, {90, 30});
  scheme.onErrorContainer = at(error, {10, 90});
  scheme.surface = at(neutral, {98, 6});
  scheme.onSurface = at(neutral, {10, 90});
  scheme.surfaceVariant = at(neutralVariant, {90, 30});
  scheme.onSurfaceVariant = at(neutralVariant, {30, 80});
  scheme.surfaceContainerLowest = at(neutral, {100, 4});
  scheme.surfaceContainerLow = at(neutral, {96, 10});
  scheme.surfaceContainer = at(neutral, {94, 12});
  scheme.surfaceContainerHigh = at(neutral, {92, 17});
  scheme.surfaceContainerHighest = at(neutral, {90, 22});
  scheme.surfaceDim = at(neutral, {87, 6});
  scheme.surfaceBright = at(neutral, {98, 24});
  scheme.outline = at(neutralVariant, {50, 60});
  scheme.outlineVariant = at(neutralVariant, {80, 30});
  scheme.shadow = neutral.tone(0);
  scheme.scrim = neutral.tone(0);
  scheme.inverseSurface = at(neutral, {20, 90});
  scheme.onInverseSurface = at(neutral, {95, 20});
  scheme.inversePrimary = at(primary, {80, 40});
  scheme.surfaceTint = scheme.primary;
  return scheme;
}

}  // namespace vorn
