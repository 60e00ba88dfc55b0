#pragma once

#include <QRgb>

// Sizes and colours of the player window's screen, its source selector and
// its episode lists.
namespace vorn::metrics {

// Title bar and empty states.
inline constexpr int kPlayerTitleBarHeight = 52;
inline constexpr int kPlayerTitleBarPadding = 16;
inline constexpr int kPlayerTitleIcon = 21;
inline constexpr int kPlayerTitleGap = 10;
inline constexpr double kPlayerTitleSize = 14;
inline constexpr int kPlayerEmptyIcon = 42;
inline constexpr int kPlayerEmptyGap = 14;
inline constexpr int kPlayerEmptyHintGap = 6;
inline constexpr double kPlayerEmptyTextSize = 14;
inline constexpr double kPlayerEmptyHintSize = 12;
inline constexpr QRgb kPlayerCloseHover = 0xFFC42B1C;

// Source selector.
inline constexpr int kSourceRowHeight = 48;
inline constexpr int kSourceButtonGap = 10;
inline constexpr int kSourceButtonPaddingX = 14;
inline constexpr int kSourceButtonHeight = 38;
inline constexpr double kSourceButtonRadius = 10;
inline constexpr int kSourceButtonIcon = 16;
inline constexpr int kSourceHeaderIconBox = 26;
inline constexpr int kSourceHeaderIcon = 16;
inline constexpr double kSourceHeaderTextSize = 15;
inline constexpr double kSourceHintTextSize = 12;
inline constexpr double kSourceNameSize = 13;
inline constexpr double kSourceBadgeSize = 10;
inline constexpr int kSourceDragHintThreshold = 5;
inline constexpr QRgb kSourceVipBadge = 0xFFFFB300;
inline constexpr QRgb kSourceLoginBadge = 0xFF5B8DEF;
inline constexpr int kSourceHeaderGap = 8;
inline constexpr double kSourceHeaderIconRadius = 6;
inline constexpr int kSourceHintGap = 4;
inline constexpr int kSourceHintIcon = 14;
inline constexpr int kSourceScrollAnimationMs = 250;
// Text and badge fill over the selected gradient.
inline constexpr QRgb kSelectionText = 0xFFFFFFFF;
inline constexpr QRgb kSelectionBadgeFill = 0x3CFFFFFF;
inline constexpr QRgb kSelectionGradientStart = 0xFF5B8DEF;
inline constexpr QRgb kSelectionGradientEnd = 0xFF7C4DFF;
inline constexpr int kSelectionAnimationMs = 180;

// Episode preview, panel and grid.
inline constexpr int kEpisodePreviewWindow = 18;
inline constexpr int kEpisodePreviewWindowVariety = 5;
inline constexpr int kEpisodeColumns = 6;
inline constexpr int kEpisodeTileHeight = 52;
inline constexpr int kEpisodeTileGap = 8;
inline constexpr int kEpisodeRangeTabHeight = 36;
inline constexpr int kEpisodeRangeTabGap = 10;
inline constexpr int kEpisodeRangeTabPaddingX = 14;
inline constexpr int kEpisodeRangeGap = 12;
inline constexpr int kEpisodeRangeDragThreshold = 4;
inline constexpr int kEpisodeTileAnimationMs = 160;
inline constexpr double kEpisodeTileRadius = 8;
inline constexpr double kEpisodeTileTextSize = 13;
inline constexpr double kEpisodeHeaderSize = 15;
inline constexpr double kEpisodeStatusSize = 12;
inline constexpr int kEpisodeWatchedIcon = 14;
inline constexpr int kEpisodeWaveIcon = 18;
inline constexpr int kEpisodeLongPressMs = 500;
inline constexpr int kEpisodeSectionGap = 12;
inline constexpr int kEpisodeAllButtonHeight = 38;
inline constexpr int kEpisodePanelIcon = 18;
inline constexpr int kEpisodeStatusMaxWidth = 220;
inline constexpr int kEpisodePanelHeaderHeight = 48;
inline constexpr double kEpisodeCurrentTint = 0.12;
inline constexpr QRgb kEpisodeAccent = 0xFF5B8DEF;
inline constexpr QRgb kEpisodeWatchedMark = 0xFF7C4DFF;

// The player's own dialogs over its window (key and skip settings).
inline constexpr int kPlayerDialogPaddingX = 20;
inline constexpr int kPlayerDialogPaddingY = 16;
inline constexpr int kPlayerDialogTitleIcon = 22;
inline constexpr int kPlayerDialogCloseIcon = 20;
inline constexpr double kPlayerDialogTitleSize = 16;
inline constexpr int kPlayerDialogTitleWeight = 700;
inline constexpr int kShortcutDialogContentWidth = 430;
inline constexpr int kSkipDialogWidth = 380;
inline constexpr int kSkipDialogSectionGap = 8;

}  // namespace vorn::metrics
