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

}  // namespace vorn::metrics::profile
