#pragma once

// Sizes of the title bar's search box, its dropdown, the search results page
// and the custom web pages, in logical pixels.
namespace vorn::metrics::search {

// Search box: 420 wide from a bar of 900 up, else the bar less 320 within
// 240..360; the field 42 high, set 10 in from both sides.
inline constexpr int kBoxWideBar = 900;
inline constexpr int kBoxWideWidth = 420;
inline constexpr int kBoxSideRoom = 320;
inline constexpr int kBoxMinWidth = 240;
inline constexpr int kBoxMaxWidth = 360;
inline constexpr int kFieldHeight = 42;
inline constexpr int kFieldInset = 10;
inline constexpr double kFieldRadius = 10;
inline constexpr double kFieldOutlineFocused = 1.5;
inline constexpr double kFieldOutline = 1;
inline constexpr double kFieldTextSize = 14;
inline constexpr int kFieldIconSize = 18;
inline constexpr int kFieldButtonSize = 28;
inline constexpr int kFieldFocusMs = 180;
inline constexpr double kGlowOpacity = 0.14;
inline constexpr double kHintTextSize = 11;
inline constexpr int kFieldGlyphLeft = 12;   // the leading glyph, from the field's left
inline constexpr int kFieldTextLeft = 40;    // the text, after the leading glyph
inline constexpr int kFieldButtonInset = 6;  // the buttons, from the field's right
inline constexpr int kFieldButtonIconSize = 16;
inline constexpr int kHintGap = 4;
inline constexpr int kFieldMinTextWidth = 10;
inline constexpr double kGlowWidth = 4;
inline constexpr int kDebounceMs = 280;

// Dropdown: 8 under the box, as wide as the field, at most 360 high.
inline constexpr int kDropdownGap = 8;
inline constexpr int kDropdownMaxHeight = 360;
inline constexpr double kDropdownRadius = 14;
inline constexpr int kDropdownPadding = 8;
inline constexpr int kDropdownProgressHeight = 72;
inline constexpr int kDropdownRowHeight = 40;
inline constexpr double kDropdownRowRadius = 10;
inline constexpr int kDropdownRowSpacing = 2;
inline constexpr int kDropdownRowPadding = 12;
inline constexpr int kDropdownRowGlyph = 16;
inline constexpr int kDropdownRowTextGap = 10;  // after the leading glyph
inline constexpr int kDropdownRowGap = 8;       // between the trailing glyph, badge and text
inline constexpr int kDropdownSpinnerSize = 22;
inline constexpr int kDropdownShadowOffsetY = 2;
inline constexpr double kDropdownShadowOpacityLight = 0.16;
inline constexpr double kDropdownShadowOpacityDark = 0.35;
inline constexpr int kDiscoveryPadding = 6;
inline constexpr int kDiscoverySpacing = 8;  // between blocks, and between chips
inline constexpr int kBadgeHeight = 18;
inline constexpr int kBadgePaddingX = 6;
inline constexpr double kDropdownTextSize = 13;
inline constexpr double kBadgeTextSize = 10;
inline constexpr double kBadgeRadius = 9;
inline constexpr double kHeadingTextSize = 12;
inline constexpr int kHistoryChips = 8;
inline constexpr int kHotChips = 10;
inline constexpr double kChipRadius = 12;
inline constexpr int kChipHeight = 28;
inline constexpr int kChipGap = 5;
inline constexpr int kChipPaddingX = 10;
inline constexpr int kChipGlyph = 14;
inline constexpr double kChipTextSize = 12;
inline constexpr double kRankTextSize = 11;
inline constexpr int kRankHighlighted = 3;

// Results page.
inline constexpr int kResultsColumnWidth = 180;
inline constexpr int kResultsMinColumns = 3;
inline constexpr int kResultsMaxColumns = 8;
inline constexpr int kResultsColumnGap = 16;
inline constexpr int kResultsRowGap = 20;
inline constexpr int kResultsMargin = 20;
inline constexpr double kResultsTileRatio = 0.7;
inline constexpr int kResultsPageSize = 20;
inline constexpr int kResultsYears = 27;
inline constexpr double kResultsTitleSize = 20;
inline constexpr int kResultsHeaderPadding = 20;
inline constexpr double kResultsHeaderLine = 0.5;
inline constexpr double kLoadMoreRadius = 12;
inline constexpr int kLoadMoreIcon = 28;
inline constexpr int kLoadMoreGap = 4;  // between the glyph, the centre line and the text
inline constexpr int kLoadMoreTextHeight = 24;
inline constexpr double kLoadMoreTextSize = 13;
inline constexpr int kResultsHeaderSpacing = 12;
inline constexpr int kResultsTitleGap = 10;
inline constexpr int kResultsTitleGlyph = 24;
inline constexpr int kResultsHeaderLineHeight = 1;
inline constexpr double kResultsBlockHeadingSize = 13;
inline constexpr int kResultsChipSpacing = 8;
inline constexpr int kFilterSpacing = 10;
inline constexpr int kFilterGlyph = 20;
inline constexpr double kFilterArrow = 10;       // a drop-down's arrow
inline constexpr double kFilterArrowInset = 12;  // from its right edge
inline constexpr int kSmallIcon = 14;  // the clear-filters button's cross
inline constexpr int kClearHistoryButton = 28;
inline constexpr int kClearHistoryIcon = 18;
inline constexpr int kErrorIconSize = 64;
inline constexpr int kEmptyIconSize = 56;
inline constexpr int kSpinnerSize = 36;

// Custom web pages.
inline constexpr int kCustomBarHeight = 48;
inline constexpr int kCustomBarGap = 8;
inline constexpr int kCustomBarButton = 36;
inline constexpr int kCustomBarIcon = 20;
inline constexpr int kCustomBandPaddingX = 16;
inline constexpr int kCustomBandPaddingY = 8;
inline constexpr int kCustomRetryGap = 12;
inline constexpr int kCustomRetryIcon = 18;
inline constexpr int kCustomNavIcon = 20;
inline constexpr int kCustomHeadingTop = 12;  // the sidebar's "自定义" heading
inline constexpr int kCustomHeadingBottom = 4;
inline constexpr double kCustomHeadingSize = 12;

}  // namespace vorn::metrics::search
