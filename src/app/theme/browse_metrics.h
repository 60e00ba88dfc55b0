#pragma once

// Sizes of the browsing pages (home, its banner band and rows, the ranking
// strip and the ranking page), in logical pixels.
namespace vorn::metrics::browse {

// Lazy rows and their arrows.
inline constexpr int kRowArrowSize = 40;
inline constexpr int kRowArrowInset = 8;
inline constexpr int kRowArrowFadeMs = 200;
inline constexpr int kRowScrollMs = 300;
inline constexpr int kStepMargin = 32;

// Home page.
inline constexpr int kHomeSidePadding = 24;
inline constexpr int kHomeSectionGap = 28;
inline constexpr int kHomeRowHeight = 340;
inline constexpr int kHomeCardWidth = 200;
inline constexpr int kHomeCardGap = 16;
inline constexpr int kHomeRowMinStep = 100;
inline constexpr int kHomeRowMaxStep = 500;
inline constexpr int kHomeBottomSpace = 40;
inline constexpr int kSectionAccentWidth = 4;
inline constexpr int kSectionAccentHeight = 20;
inline constexpr double kSectionTitleSize = 20;
inline constexpr int kSectionHeaderHeight = 40;
inline constexpr int kShuffleTurnMs = 500;
inline constexpr int kEmptyIconSize = 56;

// Banner band.
inline constexpr int kBannerWidePadding = 80;
inline constexpr int kBannerMediumPadding = 56;
inline constexpr int kBannerNarrowPadding = 36;
inline constexpr int kBannerWideWidth = 1600;
inline constexpr int kBannerMediumWidth = 1280;
inline constexpr int kBannerTopPadding = 22;
inline constexpr double kBannerHeightShare = 0.48;
inline constexpr double kBannerMinHeight = 460;
inline constexpr double kBannerCapShare = 0.78;
inline constexpr double kBannerCapMin = 520;
inline constexpr double kBannerCapMax = 820;
inline constexpr double kBannerRadius = 20;
// The soft shadow under the slides: how far it spreads, how far it falls
// below them, and in how many steps it fades.
inline constexpr int kBannerShadowBlur = 18;
inline constexpr int kBannerShadowOffsetY = 6;
inline constexpr int kBannerShadowSteps = 9;
inline constexpr int kBannerTextInset = 24;
inline constexpr double kBannerTitleSize = 22;
inline constexpr double kBannerDescriptionSize = 14;
inline constexpr int kBannerIndicatorGap = 12;
inline constexpr int kBannerIndicatorHeight = 6;
inline constexpr int kBannerIndicatorActiveWidth = 20;
inline constexpr int kBannerIndicatorWidth = 6;
inline constexpr int kBannerIndicatorSpacing = 6;
inline constexpr int kBannerIndicatorMs = 300;
inline constexpr int kBannerAdvanceMs = 650;
inline constexpr int kBannerSnapMs = 300;
inline constexpr int kBannerBrokenIcon = 48;
inline constexpr int kBannerPreviewPauseMs = 3000;
inline constexpr int kBannerStillPauseMs = 5000;
inline constexpr long long kBannerPreviewBufferBytes = 4LL * 1024 * 1024;

// Ranking strip.
inline constexpr int kStripCardWidth = 160;
inline constexpr int kStripCardGap = 12;
inline constexpr int kStripBodyHeight = 280;
inline constexpr int kStripPlaceholderCards = 5;
inline constexpr int kStripChipRowHeight = 42;
inline constexpr int kStripChipGap = 8;
inline constexpr int kStripRankBadgeWidth = 28;
inline constexpr int kStripRankBadgeHeight = 32;
inline constexpr int kStripTrendInset = 6;
inline constexpr int kStripRemarksMaxWidth = 160;
inline constexpr int kStripMetaGap = 4;
inline constexpr int kStripTitleHeight = 22;
inline constexpr int kStripMetaHeight = 20;

// Ranking page.
inline constexpr int kHeroWideHeight = 184;
inline constexpr int kHeroCompactHeight = 214;
inline constexpr int kHeroCompactWidth = 760;
inline constexpr int kFilterBarHeight = 70;
inline constexpr int kFilterBarGap = 14;
inline constexpr int kFilterChipGap = 7;
inline constexpr int kRankRowHeight = 154;
inline constexpr int kRankRowCompactHeight = 136;
inline constexpr int kRankRowGap = 12;
inline constexpr int kRankRowCompactWidth = 680;
inline constexpr int kRankRowMaxWidth = 1180;
inline constexpr int kRankRowWidePadding = 24;
inline constexpr int kRankRowNarrowPadding = 14;
inline constexpr int kRankColumnWidth = 46;
inline constexpr int kRankColumnCompactWidth = 38;
inline constexpr int kRankPosterWidth = 92;
inline constexpr int kRankPosterCompactWidth = 78;
inline constexpr int kHeatPanelWidth = 104;
inline constexpr int kRankPlaceholderRows = 7;
inline constexpr int kLoadMoreDistance = 200;
inline constexpr int kRankFooterHeight = 56;
inline constexpr double kRankHoverScale = 1.008;
inline constexpr int kMessagePanelWidth = 420;

// Discover page.
inline constexpr int kDiscoverColumnWidth = 190;
inline constexpr int kDiscoverMinColumns = 4;
inline constexpr int kDiscoverMaxColumns = 9;
inline constexpr double kPosterAspect = 0.7;
inline constexpr int kDiscoverLoadingTiles = 24;
inline constexpr int kDiscoverTabsHeight = 48;
inline constexpr int kDiscoverRowLabelWidth = 64;
inline constexpr int kDiscoverFilterMs = 220;
inline constexpr double kDiscoverScrollStep = 8;
inline constexpr int kBackToTopOffset = 500;

// Schedule page.
inline constexpr int kScheduleColumnWidth = 180;
inline constexpr int kScheduleMinColumns = 3;
inline constexpr int kScheduleMaxColumns = 8;
inline constexpr int kScheduleTabWidth = 90;
inline constexpr int kScheduleTabGap = 8;
inline constexpr int kScheduleTabHeight = 84;
inline constexpr int kScheduleTabRadius = 14;
inline constexpr int kScheduleTodayDot = 6;
inline constexpr int kScheduleMoveMs = 300;
inline constexpr int kScheduleBadgeSize = 52;
inline constexpr int kScheduleHeaderRadius = 20;

// Message cards (an empty or failed page).
inline constexpr int kMessageCardWidth = 360;
inline constexpr int kMessageCardIcon = 56;
inline constexpr int kMessageCardPadding = 28;
inline constexpr int kMessageCardGap = 12;
inline constexpr int kMessageCardRadius = 18;
inline constexpr double kMessageCardTitleSize = 17;
inline constexpr double kMessageCardTextSize = 13;

}  // namespace vorn::metrics::browse
