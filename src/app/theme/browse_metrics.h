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
// The banner's title and description: at most this many lines each, this far apart.
inline constexpr int kBannerCaptionLines = 2;
inline constexpr int kBannerCaptionGap = 6;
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
inline constexpr int kBannerPreviewDecoderThreads = 2;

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
inline constexpr int kFilterTuneTile = 30;
inline constexpr int kFilterDividerHeight = 18;
inline constexpr int kFilterChipsHeight = 36;
// A category chip of the ranking filter bar and the discover filter rows.
inline constexpr double kCategoryChipTextSize = 13;
inline constexpr int kCategoryChipPaddingX = 14;
inline constexpr int kCategoryChipHeight = 34;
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
inline constexpr int kPosterGridFooterHeight = 64;
inline constexpr int kDiscoverColumnWidth = 190;
inline constexpr int kDiscoverMinColumns = 4;
inline constexpr int kDiscoverMaxColumns = 9;
inline constexpr double kPosterAspect = 0.7;
inline constexpr int kDiscoverLoadingTiles = 24;
inline constexpr int kDiscoverTabsHeight = 48;
// The selected filter chip's fill: the accent at this opacity.
inline constexpr double kDiscoverChipTint = 0.16;
inline constexpr int kDiscoverRowLabelWidth = 64;
inline constexpr int kDiscoverRowIconSize = 14;
inline constexpr int kDiscoverRowIconGap = 4;
inline constexpr int kDiscoverFilterMs = 220;
inline constexpr double kDiscoverScrollStep = 8;
inline constexpr int kBackToTopOffset = 500;
inline constexpr int kBackToTopButton = 44;
inline constexpr int kBackToTopIcon = 20;
inline constexpr int kDiscoverTabsPaddingY = 4;
inline constexpr int kDiscoverRowPaddingY = 2;
inline constexpr double kDiscoverRowLabelSize = 13;
inline constexpr int kDiscoverRowsTop = 4;
inline constexpr int kDiscoverRowsBottom = 8;
inline constexpr int kDiscoverRowGap = 6;
inline constexpr double kDiscoverEmptyTextSize = 15;
inline constexpr int kDiscoverMoreSpinner = 24;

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
inline constexpr int kScheduleBadgeIcon = 26;
inline constexpr int kScheduleHeaderPaddingX = 20;
inline constexpr int kScheduleHeaderPaddingY = 16;
inline constexpr int kScheduleHeaderLineGap = 8;  // between the title and the pills
inline constexpr int kSchedulePillRadius = 12;
inline constexpr int kSchedulePillPaddingRight = 12;
inline constexpr int kSchedulePillIconGap = 6;
inline constexpr int kScheduleTabPaddingX = 6;
inline constexpr int kScheduleTabPaddingY = 10;
inline constexpr int kScheduleTabLineGap = 2;
inline constexpr int kScheduleTabDotGap = 4;
inline constexpr double kScheduleTabLabelSize = 14;
inline constexpr double kScheduleTabDateSize = 12;
inline constexpr double kScheduleTabCountSize = 11;
inline constexpr int kScheduleStripSpace = 8;  // under the tabs, inside the strip

// The header cards of the discover, schedule, history and favourites pages,
// and those pages' margins, empty states and loading ring.
inline constexpr int kPageMargin = 24;
inline constexpr double kPageTitleSize = 22;
inline constexpr double kPageSubtitleSize = 13;
inline constexpr double kPagePillTextSize = 12;
inline constexpr int kPagePillIcon = 14;
inline constexpr int kPageRefreshButton = 40;
inline constexpr int kPageRefreshIcon = 20;
inline constexpr int kPageSpinner = 36;
inline constexpr int kPageHeaderGap = 14;   // between the icon tile, the texts and the buttons
inline constexpr int kPagePillGap = 10;     // between the count pill and the subtitle
inline constexpr int kPageSectionGap = 16;  // between the header card and the content
inline constexpr int kPageHeaderTop = 20;
inline constexpr int kPageHeaderBottom = 12;
inline constexpr int kPageIconTile = 48;
inline constexpr int kPageIconTileRadius = 14;
inline constexpr int kPageIconTileIcon = 24;
inline constexpr int kPageHeaderLineGap = 6;
inline constexpr int kPagePillRadius = 11;
inline constexpr int kPageEmptyIcon = 72;
inline constexpr int kPagePillPaddingX = 10;
inline constexpr int kPagePillPaddingY = 4;

// History and favourites pages.
inline constexpr int kLibraryHeaderRadius = 16;
inline constexpr int kLibraryHeaderPaddingX = 20;
inline constexpr int kLibraryHeaderPaddingY = 18;
inline constexpr int kLibraryActionGap = 8;
inline constexpr int kLibraryPillPaddingX = 10;
inline constexpr int kLibraryPillPaddingY = 3;
inline constexpr int kLibraryPillGap = 5;
inline constexpr int kLibrarySubtitleMinWidth = 40;
inline constexpr double kLibraryBorder = 1;
inline constexpr int kHistoryEntryGap = 12;
inline constexpr int kHistoryPosterWidth = 80;
inline constexpr int kHistoryPosterHeight = 100;
inline constexpr int kHistoryPosterRadius = 10;
inline constexpr int kHistoryPosterIcon = 28;
inline constexpr int kHistoryCardRadius = 14;
inline constexpr int kHistoryCardPaddingX = 14;
inline constexpr int kHistoryCardPaddingY = 12;
inline constexpr int kHistoryCardGap = 14;
inline constexpr int kHistoryTextGap = 6;
inline constexpr double kHistoryTitleSize = 15;
inline constexpr double kHistoryTextSize = 12;
inline constexpr double kHistoryChipTextSize = 11;
inline constexpr int kHistoryChipPaddingX = 8;
inline constexpr int kHistoryChipPaddingY = 2;
inline constexpr int kHistoryChipRadius = 8;
inline constexpr int kHistoryIconGap = 5;
inline constexpr int kHistoryLineGap = 8;
inline constexpr int kHistoryPlayIcon = 14;
inline constexpr int kHistoryTimerIcon = 13;
inline constexpr int kHistoryBarHeight = 4;
inline constexpr int kHistoryBarMinWidth = 60;
inline constexpr int kHistoryBarMaxWidth = 320;
inline constexpr int kHistoryDeleteButton = 36;
inline constexpr int kHistoryDeleteIcon = 18;
inline constexpr int kHistoryDeletingRing = 20;
inline constexpr int kHistoryChevron = 18;
inline constexpr int kHistoryClearIcon = 16;
inline constexpr int kFavoritesColumnGap = 16;
inline constexpr int kFavoritesRowGap = 20;
inline constexpr int kFavoriteRemoveButton = 26;
inline constexpr int kFavoriteRemoveInset = 6;  // from the poster's corner, and the cross inside

// Message cards (an empty or failed page).
inline constexpr int kMessageCardWidth = 360;
inline constexpr int kMessageCardIcon = 56;
inline constexpr int kMessageCardPadding = 28;
inline constexpr int kMessageCardGap = 12;
inline constexpr int kMessageCardRadius = 18;
inline constexpr double kMessageCardTitleSize = 17;
inline constexpr double kMessageCardTextSize = 13;

}  // namespace vorn::metrics::browse
