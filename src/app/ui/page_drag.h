#pragma once

#include <QPointF>
#include <optional>

namespace vorn {

// When a horizontal drag of paged content goes on to the neighbour page.
struct PageDragRule {
  double farShare;        // a drag past this share of the width
  double pagesPerSecond;  // or faster than this
  double slop;            // a press that moves less is not a drag
};

// The mouse drag of a row of pages, in pages: where the press started, when
// it becomes a drag, where the content follows the pointer, and the page a
// released drag snaps to.
class PageDrag {
 public:
  explicit PageDrag(PageDragRule rule) : rule_(rule) {}

  void press(QPointF point, double position);
  // The position the content follows the pointer to; none before the press
  // has moved past the slop, and without a press.
  std::optional<double> move(QPointF point, double width);
  // Ends the press. The page the drag snaps to (not clamped or wrapped);
  // none when the press was no drag.
  std::optional<double> release(double position);

  bool isPressed() const { return pressed_; }
  bool isDragging() const { return dragging_; }

 private:
  PageDragRule rule_;
  bool pressed_ = false;
  bool dragging_ = false;
  QPointF pressPoint_;
  double pressPosition_ = 0;
  qint64 pressTimeMs_ = 0;
};

}  // namespace vorn
