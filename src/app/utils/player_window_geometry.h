#pragma once

#include <QRectF>
#include <QSizeF>
#include <vector>

namespace vorn {

// How the player window chooses its size and keeps itself inside one
// display's work area. Sizes and rectangles are logical pixels. Pure.
class PlayerWindowGeometry {
 public:
  static constexpr QSizeF kMinimumSize{1024, 680};
  static constexpr QSizeF kPreferredInitialSize{1440, 900};
  static constexpr QSizeF kMaximumInitialSize{3200, 2400};

  // 1024 x 680, each side no larger than the work area's.
  static QSizeF minimumSize(const QSizeF& workArea);

  // 1440 x 900 kept between the minimum size and 3200 x 2400, then within
  // the work area.
  static QSizeF initialSize(const QSizeF& workArea);

  // The work area holding most of the rectangle; on equal overlap (also none)
  // the one nearest to its centre; on a full tie the earlier one. Fails with
  // InvalidArgumentError when the list is empty.
  static QRectF selectWorkArea(const QRectF& bounds, const std::vector<QRectF>& workAreas);

  // The rectangle no larger than the area, moved the least distance that puts
  // it wholly inside the area.
  static QRectF fitBounds(const QRectF& bounds, const QRectF& workArea);
};

}  // namespace vorn
