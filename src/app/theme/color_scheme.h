#pragma once

#include <QColor>
#include <QRgb>

namespace vorn {

// The colour roles of a theme, derived from one seed colour.
struct ColorScheme {
  bool dark = true;
  QColor primary, onPrimary, primaryContainer, onPrimaryContainer;
  QColor secondary, onSecondary, secondaryContainer, onSecondaryContainer;
  QColor tertiary, onTertiary, tertiaryContainer, onTertiaryContainer;
  QColor error, onError, errorContainer, onErrorContainer;
  QColor surface, onSurface, surfaceVariant, onSurfaceVariant;
  QColor surfaceContainerLowest, surfaceContainerLow, surfaceContainer;
  QColor surfaceContainerHigh, surfaceContainerHighest;
  QColor surfaceDim, surfaceBright;
  QColor outline, outlineVariant, shadow, scrim;
  QColor inverseSurface, onInverseSurface, inversePrimary, surfaceTint;
};

// The tonal-spot scheme of the seed at the standard contrast: five tonal
// palettes in the seed's hue space (primary chroma 36, secondary 16,
// tertiary 60 degrees on with 24, neutral 6, neutral variant 8, and the
// fixed error palette), each role a fixed tone of its palette for the
// brightness.
ColorScheme tonalSpotScheme(QRgb seed, bool dark);

}  // namespace vorn
