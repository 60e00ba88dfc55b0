#pragma once

#include <QRgb>

// Sizes of the screens, in logical pixels.
namespace vorn::metrics {

// The main window.
inline constexpr int kMainWindowWidth = 1440;
inline constexpr int kMainWindowHeight = 900;
inline constexpr int kMainWindowMinimumWidth = 1024;
inline constexpr int kMainWindowMinimumHeight = 680;
// The first frame's size: a share of the primary display within bounds.
inline constexpr double kFirstFrameWidthShare = 0.8;
inline constexpr double kFirstFrameHeightShare = 0.94;
inline constexpr int kFirstFrameMinWidth = 1280;
inline constexpr int kFirstFrameMaxWidth = 3200;
inline constexpr int kFirstFrameMinHeight = 800;
inline constexpr int kFirstFrameMaxHeight = 2400;

// Title bar.
inline constexpr int kTitleBarHeight = 52;
inline constexpr double kTitleBarBorder = 0.6;
inline constexpr int kTitleBarTitleInset = 16;
inline constexpr double kTitleBarTitleSize = 14;
inline constexpr int kTitleBarActionSize = 36;
inline constexpr int kTitleBarActionIcon = 20;
inline constexpr int kTitleBarGap = 8;
inline constexpr int kWindowButtonWidth = 46;
inline constexpr int kWindowButtonHeight = 40;
inline constexpr int kWindowButtonIcon = 16;

// Sidebar.
inline constexpr int kSidebarWidth = 200;
inline constexpr double kSidebarBorder = 0.5;
inline constexpr int kSidebarHeaderHeight = 56;
inline constexpr int kSidebarHeaderInset = 16;
inline constexpr int kSidebarBrandTile = 28;
inline constexpr double kSidebarBrandTextSize = 18;
inline constexpr double kSidebarBrandLetterSpacing = 0.5;
inline constexpr int kNavItemHeight = 44;
inline constexpr int kNavItemMarginX = 10;
inline constexpr int kNavItemMarginY = 2;
inline constexpr int kNavItemPaddingX = 14;
inline constexpr int kNavItemIcon = 20;
inline constexpr int kNavItemIconGap = 12;
inline constexpr double kNavItemRadius = 10;
inline constexpr double kNavItemTextSize = 14;
inline constexpr int kSidebarListTopGap = 8;

// The mark drawn inside a control that holds the keys: an accent outline,
// and inside it a line of the window's background that keeps the outline
// apart from a control filled with the accent.
inline constexpr double kFocusMarkWidth = 2;
inline constexpr double kFocusMarkGap = 2;
inline constexpr double kFocusMarkRadius = 8;

// Cards and grids.
inline constexpr double kCardRadius = 12;
inline constexpr double kPosterAspect = 0.7;  // width / height
inline constexpr int kPosterPlaceholderIcon = 48;
inline constexpr int kBadgeInset = 8;
inline constexpr double kBadgeRadius = 6;
inline constexpr double kBadgeTextSize = 14;
inline constexpr int kBadgePaddingX = 6;
inline constexpr int kBadgePaddingY = 2;
inline constexpr int kCardTitleGap = 10;
inline constexpr double kCardTitleSize = 16;
inline constexpr int kCardTitleMinHeight = 24;
inline constexpr double kCardYearSize = 13;
inline constexpr int kCardYearMinHeight = 18;
inline constexpr int kLoadingGridTiles = 12;
inline constexpr int kLoadingGridMargin = 16;
inline constexpr int kLoadingGridSpacing = 16;
inline constexpr int kLoadingGridMaxTileWidth = 200;
inline constexpr double kLoadingGridTileAspect = 0.65;
inline constexpr double kLoadingBlockRadius = 8;
inline constexpr int kLoadingBarGap = 6;
inline constexpr int kLoadingBarHeight = 12;
inline constexpr double kLoadingBarRadius = 4;
inline constexpr int kLoadingSweepMs = 1400;

// Dialogs and bars.
inline constexpr int kDialogMaxWidth = 480;
inline constexpr double kDialogRadius = 18;
inline constexpr double kDialogBarrierOpacity = 0.68;
inline constexpr int kFallbackBarHeight = 52;
inline constexpr int kMessageDialogPadding = 24;  // message and yes-or-no dialogs
inline constexpr int kMessageDialogGap = 16;

// Main screen overlays: start-up cover, resume card, opening overlay, snack bar.
inline constexpr int kCoverTextInsetX = 24;
inline constexpr int kCoverTextInsetBottom = 28;
inline constexpr double kCoverTextSize = 14;
inline constexpr int kCoverBarGap = 12;
inline constexpr int kCoverBarWidth = 180;
inline constexpr int kCoverBarHeight = 3;
// The text and the bar's track lie over the start-up picture in both themes.
inline constexpr QRgb kCoverText = 0xFFFFFFFF;
inline constexpr QRgb kCoverBarTrack = 0x40FFFFFF;  // white at 25 %
// The search results fade in over the pages this long.
inline constexpr int kSearchResultsSwitchMs = 200;
inline constexpr int kResumeCardWidth = 360;
inline constexpr int kResumeCardHeight = 132;
// The card stands just under the title bar (52 high) at the right; its height grows
// downwards with its texts.
inline constexpr int kResumeCardTop = 56;
inline constexpr int kResumeCardRight = 24;
inline constexpr int kResumePosterWidth = 96;
inline constexpr int kOpeningCardMaxWidth = 360;
inline constexpr int kOpeningSpinner = 22;
inline constexpr double kOpeningVeilOpacity = 0.18;
inline constexpr int kUnreadBadgeMinWidth = 18;
inline constexpr double kUnreadBadgeTextSize = 10;
inline constexpr int kUserAvatar = 32;
inline constexpr double kUserNameSize = 13;
inline constexpr double kUserVipBadgeTextSize = 10;

// Sign-in, settings, update and announcement dialogs.
inline constexpr int kLoginPanelWidth = 760;
inline constexpr int kLoginPanelHeight = 600;
inline constexpr int kSettingsDialogWidth = 360;
inline constexpr int kSettingsDialogMaxHeight = 520;
inline constexpr int kNoticeDialogPadding = 24;  // update and announcement dialogs
inline constexpr int kUpdateDialogMaxWidth = 560;
inline constexpr int kUpdateDialogMaxHeight = 640;
inline constexpr int kAnnouncementDialogMaxWidth = 620;
inline constexpr int kAnnouncementDialogMaxHeight = 650;
inline constexpr int kAnnouncementButtonHeight = 48;

}  // namespace vorn::metrics

namespace vorn::metrics {

// The detail page's player area and its permission overlay.
inline constexpr double kPlayerSectionRadius = 22;
inline constexpr double kPlayerSectionAspect = 16.0 / 9.0;
inline constexpr int kPermissionOverlayMaxWidth = 420;
inline constexpr int kPermissionButtonGap = 10;
inline constexpr int kPermissionIconSize = 48;
inline constexpr double kPosterShadeOpacity = 0.45;
inline constexpr double kPermissionTitleSize = 18;
inline constexpr double kPermissionMessageSize = 14;

// Snack-bar messages.
inline constexpr int kWindowMessageMaxWidth = 560;
inline constexpr int kWindowMessageMargin = 24;
inline constexpr double kWindowMessageTextSize = 14;
inline constexpr int kWindowMessageRadius = 8;
inline constexpr int kWindowMessagePaddingX = 16;
inline constexpr int kWindowMessagePaddingY = 12;

// The rotate-image captcha dialog.
inline constexpr int kCaptchaContentWidth = 320;
inline constexpr int kCaptchaPaddingSide = 16;
inline constexpr int kCaptchaPaddingBottom = 20;
inline constexpr int kCaptchaImageSize = 220;
inline constexpr int kCaptchaSliderHeight = 44;
inline constexpr int kCaptchaKnobSize = 44;
// A press on the knob becomes a drag once the pointer has moved further than
// this sideways; a press that never does is no answer.
inline constexpr double kCaptchaDragSlop = 1.0;
inline constexpr int kCaptchaSliderBorder = 1;
inline constexpr double kCaptchaSliderRadius = 12;
inline constexpr double kCaptchaTitleSize = 16;
inline constexpr double kCaptchaHintSize = 13;
inline constexpr int kCaptchaIconButton = 32;
inline constexpr int kCaptchaIcon = 18;

// The sign-in panel.
inline constexpr double kLoginBrandShare = 0.4;
inline constexpr int kLoginMainButtonHeight = 46;
inline constexpr int kLoginFieldHeight = 44;
inline constexpr int kLoginFormPadding = 32;
inline constexpr int kLoginFieldGap = 12;
inline constexpr double kLoginTitleSize = 24;
inline constexpr double kLoginSubtitleSize = 14;
inline constexpr double kLoginBrandTextSize = 22;
inline constexpr double kLoginSloganSize = 26;
inline constexpr double kLoginBodySize = 13;
inline constexpr int kLoginBrandTile = 44;
inline constexpr int kLoginQrModule = 5;
inline constexpr int kLoginQrTilePadding = 12;
inline constexpr int kLoginQrIcon = 64;

}  // namespace vorn::metrics
