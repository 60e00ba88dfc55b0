#pragma once

// Sizes of the profile and settings pages and their dialogs, in logical pixels.
namespace vorn::metrics::profile {

// Page frame.
inline constexpr int kContentMaxWidth = 1180;
inline constexpr int kWidePageWidth = 720;
inline constexpr int kWideSidePadding = 32;
inline constexpr int kNarrowSidePadding = 18;
inline constexpr int kTopPadding = 28;
inline constexpr int kBottomPadding = 40;
inline constexpr double kPageTitleSize = 30;
inline constexpr int kSectionGap = 24;
inline constexpr double kSectionTitleSize = 17;
inline constexpr int kGridGap = 14;

// Breakpoints of the areas inside the page.
inline constexpr int kWideAreaWidth = 560;   // hero button, shortcuts, overview
inline constexpr int kMenuWideWidth = 720;   // user-centre menu

// Hero.
inline constexpr int kHeroPadding = 24;
inline constexpr double kHeroRadius = 20;
inline constexpr int kHeroAvatarSize = 76;
inline constexpr int kHeroAvatarIcon = 34;
inline constexpr int kHeroAvatarLetter = 30;
inline constexpr double kAvatarCornerShare = 0.29;
inline constexpr double kGreetingSize = 14;
inline constexpr double kHeroNameSize = 24;
inline constexpr int kHeroGap = 18;
inline constexpr double kPillTextSize = 12;
inline constexpr int kPillIcon = 14;
inline constexpr int kPillHeight = 26;
inline constexpr int kPillPaddingX = 10;

// Tiles (shortcuts, overview cards, menu entries).
inline constexpr double kTileRadius = 16;
inline constexpr int kTilePadding = 16;
inline constexpr int kTileIcon = 22;
inline constexpr int kTileIconBox = 42;
inline constexpr int kTileMinHeight = 74;
inline constexpr double kTileTitleSize = 15;
inline constexpr double kTileSubtitleSize = 12.5;
inline constexpr double kOverviewValueSize = 15;
inline constexpr int kArrowSize = 16;
inline constexpr double kIconBoxTint = 0.14;         // share of the icon colour in its box
inline constexpr double kIconBoxCornerShare = 0.29;  // corner radius / box side
inline constexpr double kIconShareOfBox = 0.52;      // icon side / box side

// Settings dialogs: switch rows, slider rows and choice cards.
inline constexpr int kSwitchWidth = 42;
inline constexpr int kSwitchHeight = 24;
inline constexpr double kSwitchKnobInset = 3;
inline constexpr int kSettingRowIconBox = 36;
inline constexpr int kSettingRowGap = 12;
inline constexpr double kSettingRowTitleSize = 14;
inline constexpr double kSettingRowSubtitleSize = 12;
inline constexpr int kSettingRowSpacing = 14;
inline constexpr int kPlaybackDialogMaxHeight = 560;
inline constexpr int kSliderGroove = 4;
inline constexpr int kSliderHandle = 16;
inline constexpr int kChoiceCardHeight = 72;
inline constexpr int kChoiceIconBox = 38;
inline constexpr int kChoiceMarkSize = 20;
inline constexpr double kChoiceMarkBorder = 1.6;
inline constexpr double kChoiceMarkDotShare = 0.5;
inline constexpr double kChoiceCardRadius = 14;
inline constexpr double kChoiceSelectedBorder = 1.5;
inline constexpr double kChoiceSelectedTint = 0.10;
inline constexpr int kChoiceTextGap = 14;
inline constexpr int kChoiceLineGap = 3;
inline constexpr int kChoiceTextPaddingY = 12;
inline constexpr int kChoiceSpacing = 10;

// Dialogs.
inline constexpr int kDialogPadding = 24;
inline constexpr int kAccountDialogWidth = 430;
inline constexpr int kDialogAvatarSize = 72;
inline constexpr int kDialogAvatarIcon = 32;
inline constexpr int kDialogAvatarLetter = 28;
inline constexpr int kAvatarDialogWidth = 520;
inline constexpr int kAvatarDialogHeight = 420;
inline constexpr int kAvatarChoiceSize = 68;
inline constexpr int kAvatarChoiceInset = 3;
inline constexpr int kAvatarChoiceGap = 14;
inline constexpr int kFormDialogWidth = 420;
inline constexpr int kFeedbackDialogWidth = 460;
inline constexpr int kFeedbackDialogMaxHeight = 620;
inline constexpr int kAccountDialogMaxHeight = 620;
inline constexpr int kFieldHeight = 40;
inline constexpr int kFeedbackLineHeight = 22;
inline constexpr int kFeedbackMinLines = 4;
inline constexpr int kFeedbackMaxLines = 6;
inline constexpr int kTextInputDialogWidth = 400;
inline constexpr int kDialogMinScrollHeight = 120;  // a scrolling body the window squeezes

// Font settings dialog.
inline constexpr int kFontDialogContentWidth = 520;
inline constexpr int kFontDialogMaxHeight = 640;
inline constexpr int kFontFamilyWideWidth = 420;  // two family options a row from here
inline constexpr int kFontOptionGap = 10;
inline constexpr int kFontOptionAnimationMs = 160;  // selection changes
inline constexpr double kFontOptionRadius = 12;
inline constexpr double kFontOptionBorder = 1;
inline constexpr double kFontOptionSelectedBorder = 1.5;
inline constexpr double kFontOptionSelectedTint = 0.12;  // share of the primary colour
inline constexpr int kFontOptionPadding = 12;
inline constexpr int kFontFamilyOptionHeight = 56;
inline constexpr int kFontFamilyLabelLines = 2;    // a family's label wraps to at most two lines
inline constexpr int kFontFamilyLabelPadding = 8;  // above and below those lines
inline constexpr int kFontWeightOptionHeight = 44;
inline constexpr int kFontSizeOptionHeight = 60;
inline constexpr double kFontSampleSize = 18;
inline constexpr int kFontSampleWeight = 600;
inline constexpr int kFontSampleGap = 10;
inline constexpr double kFontOptionLabelSize = 14;
inline constexpr double kFontOptionDetailSize = 12;
inline constexpr int kFontCheckSize = 18;
inline constexpr double kFontHeadingSize = 15;
inline constexpr double kFontHintSize = 12.5;
inline constexpr double kFontPreviewSize = 15;
inline constexpr double kFontPreviewTitleSize = 20;
inline constexpr double kFontPreviewLineHeight = 1.5;
inline constexpr int kFontPreviewPadding = 16;
inline constexpr double kFontPreviewRadius = 14;
inline constexpr int kFontSectionGap = 18;
inline constexpr int kFontHeadingGap = 8;

}  // namespace vorn::metrics::profile
