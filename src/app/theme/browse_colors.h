#pragma once

#include <QColor>
#include <QRgb>

// Colours of the browsing pages that carry a meaning (ranks, trends, heat),
// the same in both themes.
namespace vorn::browse_colors {

inline constexpr QRgb kAccent = 0xFF7C4DFF;
inline constexpr QRgb kBlue = 0xFF5B8DEF;
inline constexpr QRgb kRowArrow = 0x8A000000;  // black at 54 %
inline constexpr QRgb kOnRowArrow = 0xFFFFFFFF;  // a glyph over it
// The accent's tints: the history and favourites header tile, an episode chip.
inline constexpr double kAccentTileOpacity = 0.14;
inline constexpr double kAccentChipOpacity = 0.12;

// Strength of the banner band's shadow (in the theme's shadow colour).
inline constexpr double kBannerShadowOpacityLight = 0.18;
inline constexpr double kBannerShadowOpacityDark = 0.45;

// Ranking strip.
inline constexpr QRgb kStripRank1 = 0xFFFF6B6B;
inline constexpr QRgb kStripRank2 = 0xFFFF9F43;
inline constexpr QRgb kStripRank3 = 0xFFFFD93D;
inline constexpr QRgb kStripRise = 0xFF48C78E;
inline constexpr QRgb kStripFall = 0xFFFF6B6B;
inline constexpr QRgb kStripSteadyLight = 0xFF344054;
inline constexpr QRgb kHeatOrange = 0xFFF97316;

// Ranking page.
inline constexpr QRgb kRankGold = 0xFFFFC34A;
inline constexpr QRgb kRankSilver = 0xFFB8C5D8;
inline constexpr QRgb kRankBronze = 0xFFE58B55;
// The first three ranks' numbers and icons on the light theme's white rows,
// where the colours above are too pale to read.
inline constexpr QRgb kRankGoldOnLight = 0xFF92580A;
inline constexpr QRgb kRankSilverOnLight = 0xFF5B6678;
inline constexpr QRgb kRankBronzeOnLight = 0xFFB23B0B;
inline constexpr QRgb kPageRise = 0xFF10B981;
inline constexpr QRgb kPageFall = 0xFFEF4444;
inline constexpr QRgb kHeatText = 0xFFFFA45B;
inline constexpr QRgb kSelectedChipText = 0xFF8DB4FF;  // the dark theme's; the light one's is primary
inline constexpr QRgb kHoverRowLight = 0xFFE8EEFF;
inline constexpr QRgb kHoverRowDark = 0xFF202433;
inline constexpr QRgb kHeroStart = 0xFF151A31;
inline constexpr QRgb kHeroMiddle = 0xFF211A3A;
inline constexpr QRgb kHeroEnd = 0xFF111522;
inline constexpr QRgb kTrophyStart = 0xFFFFB020;
inline constexpr QRgb kTrophyEnd = 0xFFEF4444;

// `color` at `opacity` (0 to 1), whatever its own alpha.
inline QColor withOpacity(QColor color, double opacity) {
  color.setAlphaF(opacity);
  return color;
}

// One of the colours above at `opacity`.
inline QColor rgba(QRgb rgb, double opacity = 1.0) {
  return withOpacity(QColor::fromRgba(rgb), opacity);
}

}  // namespace vorn::browse_colors
