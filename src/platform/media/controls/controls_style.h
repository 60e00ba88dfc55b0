#pragma once

#include <QRgb>
#include <chrono>

// Sizes, colours and timings of the ready-made desktop controls, in one place.
// Sizes are logical pixels.
namespace vorn::platform::controls_style {

using namespace std::chrono_literals;

// Bottom bar.
inline constexpr int kBarHeight = 56;
inline constexpr int kBarSideMargin = 16;
inline constexpr int kBarSpacing = 8;
inline constexpr int kButtonSize = 28;
inline constexpr QRgb kButtonColor = 0xFFFFFFFF;
inline constexpr QRgb kTextColor = 0xFFFFFFFF;
// Backdrop behind the seek strip and bar, from transparent to this at the bottom.
inline constexpr QRgb kBackdropColor = 0x99000000;

// Seek bar.
inline constexpr double kSeekBarHeight = 3.2;
inline constexpr double kSeekBarHoverHeight = 5.6;
inline constexpr int kSeekStripHeight = 36;
inline constexpr int kSeekStripSideMargin = 16;
inline constexpr QRgb kSeekTrackColor = 0x3DFFFFFF;
inline constexpr QRgb kSeekHoverColor = 0x3DFFFFFF;
inline constexpr QRgb kSeekBufferColor = 0x3DFFFFFF;
inline constexpr QRgb kSeekPlayedColor = 0xFF1976D2;
inline constexpr QRgb kSeekThumbColor = 0xFF1976D2;
inline constexpr double kSeekThumbSize = 12;

// Volume slider.
inline constexpr int kVolumeSliderWidth = 56;
inline constexpr double kVolumeSliderHeight = 3.2;
inline constexpr QRgb kVolumeTrackColor = 0x3DFFFFFF;
inline constexpr QRgb kVolumeActiveColor = 0xFF1976D2;
inline constexpr QRgb kVolumeThumbColor = 0xFF1976D2;
inline constexpr double kVolumeThumbSize = 12;

// Timings.
inline constexpr std::chrono::milliseconds kHideDelay = 3000ms;
inline constexpr std::chrono::milliseconds kFadeDuration = 150ms;
inline constexpr std::chrono::milliseconds kSeekBarTransition = 300ms;
inline constexpr std::chrono::milliseconds kThumbTransition = 150ms;
inline constexpr std::chrono::milliseconds kVolumeSliderTransition = 150ms;

// Steps of the controls' own input.
inline constexpr double kWheelVolumeStep = 5;
inline constexpr double kKeyVolumeStep = 5;
inline constexpr std::chrono::seconds kKeySeekStep = 5s;

}  // namespace vorn::platform::controls_style
