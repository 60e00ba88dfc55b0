#pragma once

#include "platform/platform_api.h"
#include <QAbstractButton>
#include <QColor>
#include <optional>

namespace vorn::platform {

// The drawn icons of the ready-made controls.
enum class ControlIcon {
  Play,
  Pause,
  VolumeHigh,
  VolumeLow,
  VolumeMuted,
  Fullscreen,
  FullscreenExit
};

// Paints `icon` in `color` into `area`.
void paintControlIcon(QPainter& painter, const QRectF& area, ControlIcon icon, const QColor& color);

// A flat icon button of the controls: one of the drawn icons, or the
// button's QIcon when no drawn icon is set.
class VORN_PLATFORM_API ControlButton : public QAbstractButton {
  Q_OBJECT

 public:
  explicit ControlButton(int size, const QColor& color, QWidget* parent = nullptr);

  void setControlIcon(std::optional<ControlIcon> icon);
  std::optional<ControlIcon> controlIcon() const { return controlIcon_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int size_;
  QColor color_;
  std::optional<ControlIcon> controlIcon_;
};

}  // namespace vorn::platform
