#pragma once

#include "platform/platform_api.h"
#include <QVariantAnimation>
#include <QWidget>

#include "platform/media/controls/desktop_controls_theme.h"

namespace vorn::platform {

class ControlButton;

// The volume button (mute and unmute) with its slider, which slides open
// while the pointer is over the control.
class VORN_PLATFORM_API VolumeControl : public QWidget {
  Q_OBJECT

 public:
  explicit VolumeControl(const DesktopControlsTheme& theme, QWidget* parent = nullptr);

  void setVolume(double volume);
  double volume() const { return volume_; }
  ControlButton* button() const { return button_; }
  int sliderWidth() const;

 signals:
  void volumeRequested(double volume);

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  class Slider;
  void updateIcon();

  DesktopControlsTheme theme_;
  ControlButton* button_;
  Slider* slider_;
  QVariantAnimation sliderWidth_;
  double volume_ = 100;
  double volumeBeforeMute_ = 100;
};

}  // namespace vorn::platform
