#include "app/utils/player_window_geometry.h"

#include <algorithm>
#include <limits>

#include "platform/core/errors.h"

namespace vorn {

namespace {

// Into [low, high]; when the range is empty the lower end wins, so a degenerate
// area never yields a value below its start.
qreal clampInto(qreal value, qreal low, qreal high) { return std::max(low, std::min(value, high)); }

qreal overlapArea(const QRectF& a, const QRectF& b) {
  const qreal left = std::max(a.left(), b.left());
  const qreal right = std::min(a.right(), b.right());
  const qreal top = std::max(a.top(), b.top());
  const qreal bottom = std::min(a.bottom(), b.bottom());
  if (!(left < right) || !(top < bottom)) return 0;
  return (right - left) * (bottom - top);
}

qreal squaredDistanceToArea(const QPointF& point, const QRectF& area) {
  const qreal nearestX = clampInto(point.x(), area.left(), area.right());
  const qreal nearestY = clampInto(point.y(), area.top(), area.bottom());
  const qreal dx = point.x() - nearestX;
  const qreal dy = point.y() - nearestY;
  return dx * dx + dy * dy;
}

}  // namespace

QSizeF PlayerWindowGeometry::minimumSize(const QSizeF& workArea) {
  return {std::min(workArea.width(), kMinimumSize.width()),
          std::min(workArea.height(), kMinimumSize.height())};
}

QSizeF PlayerWindowGeometry::initialSize(const QSizeF& workArea) {
  const QSizeF minimum = minimumSize(workArea);
  const qreal width = clampInto(
      clampInto(kPreferredInitialSize.width(), minimum.width(), kMaximumInitialSize.width()), 0,
      workArea.width());
  const qreal height = clampInto(
      clampInto(kPreferredInitialSize.height(), minimum.height(), kMaximumInitialSize.height()), 0,
      workArea.height());
  return {width, height};
}

QRectF PlayerWindowGeometry::selectWorkArea(const QRectF& bounds,
                                            const std::vector<QRectF>& workAreas) {
  if (workAreas.empty()) throw platform::InvalidArgumentError("no work area to choose from");
  const QPointF centre(bounds.left() + bounds.width() / 2, bounds.top() + bounds.height() / 2);
  QRectF best = workAreas.front();
  qreal bestOverlap = 0;
  qreal bestDistance = std::numeric_limits<qreal>::infinity();
  for (const QRectF& area : workAreas) {
    const qreal overlap = overlapArea(bounds, area);
    const qreal distance = squaredDistanceToArea(centre, area);
    if (overlap > bestOverlap || (overlap == bestOverlap && distance < bestDistance)) {
      best = area;
      bestOverlap = overlap;
      bestDistance = distance;
    }
  }
  return best;
}

QRectF PlayerWindowGeometry::fitBounds(const QRectF& bounds, const QRectF& workArea) {
  const qreal width = clampInto(bounds.width(), 0, workArea.width());
  const qreal height = clampInto(bounds.height(), 0, workArea.height());
  const qreal left = clampInto(bounds.left(), workArea.left(), workArea.right() - width);
  const qreal top = clampInto(bounds.top(), workArea.top(), workArea.bottom() - height);
  return {left, top, width, height};
}

}  // namespace vorn
