#include "app/ui/page_drag.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>

namespace vorn {

void PageDrag::press(QPointF point, double position) {
  pressed_ = true;
  dragging_ = false;
  pressPoint_ = point;
  pressPosition_ = position;
  pressTimeMs_ = QDateTime::currentMSecsSinceEpoch();
}

std::optional<double> PageDrag::move(QPointF point, double width) {
  if (!pressed_ || width <= 0) return std::nullopt;
  const double dx = point.x() - pressPoint_.x();
  if (!dragging_ && std::abs(dx) < rule_.slop) return std::nullopt;
  dragging_ = true;
  return pressPosition_ - dx / width;
}

std::optional<double> PageDrag::release(double position) {
  const bool wasDragging = pressed_ && dragging_;
  pressed_ = false;
  dragging_ = false;
  if (!wasDragging) return std::nullopt;
  const double moved = position - pressPosition_;
  const double seconds =
      std::max(1.0, static_cast<double>(QDateTime::currentMSecsSinceEpoch() - pressTimeMs_)) /
      1000.0;
  double target = std::round(pressPosition_);
  if (std::abs(moved) > rule_.farShare || std::abs(moved) / seconds > rule_.pagesPerSecond) {
    target += moved > 0 ? 1 : -1;
  }
  return target;
}

}  // namespace vorn
