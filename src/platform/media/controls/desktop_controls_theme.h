#pragma once

#include <QColor>
#include <chrono>
#include <functional>
#include <optional>
#include <vector>

#include "platform/media/controls/controls_style.h"

class QWidget;

namespace vorn::platform {

// One place of the bottom bar: a ready-made control, the flexible space, or
// a widget of the owner's.
struct ControlSlot {
  enum class Kind { PlayPause, Volume, Position, Spacer, Fullscreen, Custom };
  Kind kind = Kind::Spacer;
  // Custom only: makes the slot's widget each time the bar is built; the bar
  // owns it.
  std::function<QWidget*()> build;

  static ControlSlot playPause() { return {Kind::PlayPause, {}}; }
  static ControlSlot volume() { return {Kind::Volume, {}}; }
  static ControlSlot position() { return {Kind::Position, {}}; }
  static ControlSlot spacer() { return {Kind::Spacer, {}}; }
  static ControlSlot fullscreen() { return {Kind::Fullscreen, {}}; }
  static ControlSlot custom(std::function<QWidget*()> build) { return {Kind::Custom, build}; }
};

// A key without modifiers (also on auto-repeat) and what it runs.
struct KeyBinding {
  int key = 0;  // Qt::Key
  std::function<void()> action;
};

// Content, behaviour and look of the ready-made desktop controls.
struct DesktopControlsTheme {
  std::vector<ControlSlot> bottomBar{ControlSlot::playPause(), ControlSlot::volume(),
                                     ControlSlot::position(), ControlSlot::spacer(),
                                     ControlSlot::fullscreen()};
  // When set, replaces the controls' own key map entirely.
  std::optional<std::vector<KeyBinding>> keyBindings;
  // When set, every play or pause that the controls start goes here instead
  // of to the player.
  std::function<void()> onPlayPause;

  bool displaySeekBar = true;
  bool playPauseOnPress = true;
  bool toggleFullscreenOnDoubleClick = true;
  double wheelVolumeStep = controls_style::kWheelVolumeStep;
  bool hideCursorWithControls = true;
  bool moveSubtitlesWithControls = true;
  std::chrono::milliseconds hideDelay = controls_style::kHideDelay;
  std::chrono::milliseconds fadeDuration = controls_style::kFadeDuration;
  std::chrono::milliseconds seekBarTransition = controls_style::kSeekBarTransition;
  std::chrono::milliseconds thumbTransition = controls_style::kThumbTransition;
  std::chrono::milliseconds volumeSliderTransition = controls_style::kVolumeSliderTransition;

  int barHeight = controls_style::kBarHeight;
  int barSideMargin = controls_style::kBarSideMargin;
  int buttonSize = controls_style::kButtonSize;
  QColor buttonColor = QColor::fromRgba(controls_style::kButtonColor);

  double seekBarHeight = controls_style::kSeekBarHeight;
  double seekBarHoverHeight = controls_style::kSeekBarHoverHeight;
  int seekStripHeight = controls_style::kSeekStripHeight;
  int seekStripSideMargin = controls_style::kSeekStripSideMargin;
  QColor seekTrackColor = QColor::fromRgba(controls_style::kSeekTrackColor);
  QColor seekHoverColor = QColor::fromRgba(controls_style::kSeekHoverColor);
  QColor seekBufferColor = QColor::fromRgba(controls_style::kSeekBufferColor);
  QColor seekPlayedColor = QColor::fromRgba(controls_style::kSeekPlayedColor);
  QColor seekThumbColor = QColor::fromRgba(controls_style::kSeekThumbColor);
  double seekThumbSize = controls_style::kSeekThumbSize;

  QColor volumeTrackColor = QColor::fromRgba(controls_style::kVolumeTrackColor);
  QColor volumeActiveColor = QColor::fromRgba(controls_style::kVolumeActiveColor);
  QColor volumeThumbColor = QColor::fromRgba(controls_style::kVolumeThumbColor);
  double volumeThumbSize = controls_style::kVolumeThumbSize;
};

}  // namespace vorn::platform
