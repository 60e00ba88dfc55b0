#pragma once

#include <QRgb>

// Colours of the live TV page that carry a meaning.
namespace vorn::live_colors {

// Selected group, highlighted tile and the shown collection's icon.
inline constexpr QRgb kAccent = 0xFF5B8DEF;
inline constexpr double kGroupHighlightAlpha = 0.16;
inline constexpr double kTileHighlightAlpha = 0.18;
// The star of a favourite channel.
inline constexpr QRgb kFavoriteStar = 0xFFFFC107;
// The dot of the "LIVE" badge.
inline constexpr QRgb kLiveDot = 0xFFF44336;
inline constexpr double kLiveBadgeAlpha = 0.14;  // the badge's fill, in the dot's colour
// The player area.
inline constexpr QRgb kPlayerBackground = 0xFF000000;
inline constexpr QRgb kPlayerHint = 0xB3FFFFFF;

}  // namespace vorn::live_colors
