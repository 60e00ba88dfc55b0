#pragma once

#include "platform/platform_api.h"
#include <QVariantAnimation>
#include <QWidget>
#include <chrono>
#include <optional>

#include "platform/media/controls/desktop_controls_theme.h"

namespace vorn::platform {

// The seek bar: played part, buffered range and the pointer's position over
// the track; it grows under the pointer and shows its thumb. Pressing or
// dragging moves the thumb; releasing asks for the seek.
class VORN_PLATFORM_API SeekBar : public QWidget {
  Q_OBJECT

 public:
  explicit SeekBar(const DesktopControlsTheme& theme, QWidget* parent = nullptr);

  void setPosition(std::chrono::microseconds position);
  void setDuration(std::chrono::microseconds duration);
  void setBuffer(std::chrono::microseconds buffer);
  std::chrono::microseconds position() const { return position_; }
  bool isDragging() const { return dragPosition_.has_value(); }
  // The track's left and right ends in widget coordinates.
  QRectF trackRect() const;

 signals:
  void seekRequested(std::chrono::microseconds position);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  std::chrono::microseconds positionAt(double x) const;
  double fractionOf(std::chrono::microseconds time) const;
  void setHovered(bool hovered);

  DesktopControlsTheme theme_;
  std::chrono::microseconds position_{0};
  std::chrono::microseconds duration_{0};
  std::chrono::microseconds buffer_{0};
  std::optional<std::chrono::microseconds> dragPosition_;
  std::optional<double> hoverX_;
  QVariantAnimation barHeight_;
  QVariantAnimation thumbSize_;
};

}  // namespace vorn::platform
