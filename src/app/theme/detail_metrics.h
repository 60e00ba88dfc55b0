#pragma once

#include <QColor>
#include <QRgb>

// Sizes and meaning-carrying colours of the detail page's frame, side panel
// and information block (the player area's are in theme_metrics.h).
namespace vorn::detail_metrics {

// Colours that mean the same in both themes.
inline constexpr QRgb kSelectedBlue = 0xFF5B8DEF;   // selected tab, current item
inline constexpr QRgb kFavoritePurple = 0xFF7C4DFF;  // the favourite button while a favourite
inline constexpr QRgb kErrorRed = 0xFFEF4444;
inline constexpr QRgb kHeatGreen = 0xFF10B981;
inline constexpr QRgb kEmptyPosterGrey = 0xFF2A2D34;
// The permission overlay: a dark shade over the picture in either theme, so light text on it.
inline constexpr QRgb kPermissionShade = 0xB8000000;  // black at 72 %
inline constexpr QRgb kPermissionText = 0xFFFFFFFF;
inline constexpr QRgb kPermissionMessage = 0xB3FFFFFF;  // white at 70 %

inline constexpr int kSpinnerSize = 36;
inline constexpr int kErrorCardWidth = 420;
inline constexpr int kErrorIconBox = 56;
inline constexpr int kErrorIconSize = 30;
inline constexpr int kCardRadius = 16;
inline constexpr int kCardPadding = 24;

inline constexpr int kSidePanelRadius = 18;
inline constexpr int kSidePanelPadding = 14;
inline constexpr int kTabBarHeight = 44;
inline constexpr int kTabIndicatorHeight = 3;
inline constexpr double kTabTextSize = 15;

inline constexpr int kBelowTabRowHeight = 42;
inline constexpr int kBelowTabGap = 16;
inline constexpr int kActorTabGap = 6;
inline constexpr int kBelowGridGap = 12;
inline constexpr int kBelowTopGap = 14;

inline constexpr double kTitleSize = 20;
inline constexpr double kLinkSize = 13;
inline constexpr int kTitleLinkGap = 6;  // between the title's last character and the link
inline constexpr double kHeatSize = 20;
inline constexpr double kCaptionSize = 11;
inline constexpr double kChipTextSize = 12;
inline constexpr double kBodySize = 13;
inline constexpr int kChipRadius = 10;
inline constexpr int kChipPaddingX = 8;
inline constexpr int kChipPaddingY = 3;
inline constexpr int kChipIconSize = 12;
inline constexpr int kBlockSpacing = 10;
inline constexpr int kPillRadius = 14;
inline constexpr int kPillIconSize = 16;
inline constexpr int kActionIconSize = 18;
inline constexpr int kActionRadius = 12;
inline constexpr int kActionPaddingX = 14;
inline constexpr int kActionPaddingY = 7;
inline constexpr double kActionActiveBackground = 0.12;  // opacity of the purple
// The comment order chips (热门 / 最新).
inline constexpr double kSortChipTextSize = 13;
inline constexpr double kSortChipTint = 0.16;  // opacity of the accent behind the current order
inline constexpr int kSortChipRadius = 12;
inline constexpr int kSortChipPaddingX = 12;
inline constexpr int kSortChipPaddingY = 4;

inline constexpr int kIntroPosterWidth = 156;
inline constexpr int kIntroPosterHeight = 218;
inline constexpr int kIntroPosterRadius = 12;
inline constexpr double kIntroTitleSize = 22;
inline constexpr int kPlayButtonSize = 72;
inline constexpr int kPosterFilmIcon = 48;

inline constexpr int kSnackBarMs = 4000;

inline QColor detailColor(QRgb rgb, double opacity = 1.0) {
  QColor color = QColor::fromRgba(rgb);
  color.setAlphaF(opacity);
  return color;
}

}  // namespace vorn::detail_metrics
