#pragma once

// Sizes of the live TV page, in logical pixels.
namespace vorn::metrics::live {

inline constexpr int kPagePadding = 20;
inline constexpr int kSectionGap = 16;
inline constexpr int kHeaderHeight = 64;
inline constexpr int kHeaderGap = 12;
inline constexpr int kTitleLineGap = 2;
inline constexpr int kHeaderIconTile = 44;
inline constexpr int kHeaderIcon = 24;
inline constexpr double kHeaderTileRadius = 12;
inline constexpr double kTitleSize = 20;
inline constexpr double kSubtitleSize = 13;
inline constexpr int kBadgeHeight = 24;
inline constexpr int kBadgeDot = 8;
inline constexpr double kBadgeTextSize = 12;
inline constexpr int kBadgeWidth = 64;
inline constexpr int kBadgePaddingX = 10;
inline constexpr int kBadgeDotGap = 6;
inline constexpr int kRefreshButton = 40;
inline constexpr int kRefreshIcon = 20;
inline constexpr int kSpinner = 40;

inline constexpr int kGroupColumnWidth = 228;
inline constexpr double kCaptionSize = 13;
inline constexpr int kGroupItemHeight = 44;
inline constexpr int kGroupItemGap = 6;
inline constexpr int kGroupItemIcon = 20;
inline constexpr int kGroupItemPadding = 12;
inline constexpr double kGroupItemRadius = 10;
inline constexpr double kGroupTextSize = 14;
inline constexpr int kChevron = 16;
inline constexpr int kChevronGap = 6;

inline constexpr int kPlayerShare = 6;
inline constexpr int kPanelShare = 4;
inline constexpr double kPlayerRadius = 14;
inline constexpr double kHintSize = 15;

inline constexpr int kPanelTitleHeight = 40;
inline constexpr int kPanelGap = 8;
inline constexpr double kPanelTitleSize = 16;
inline constexpr int kStarButton = 32;
inline constexpr int kStarIcon = 20;
inline constexpr int kTileMaxWidth = 220;
inline constexpr int kTileHeight = 48;
inline constexpr int kTileGap = 10;
inline constexpr int kTileIcon = 18;
inline constexpr int kTilePadding = 12;
inline constexpr int kTileIconGap = 8;
inline constexpr double kTileBorder = 1;
inline constexpr double kTileRadius = 10;
inline constexpr double kTileTextSize = 14;

}  // namespace vorn::metrics::live
