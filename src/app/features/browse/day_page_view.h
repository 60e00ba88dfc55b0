#pragma once

#include <QWidget>
#include <vector>

#include "app/ui/page_drag.h"

class QVariantAnimation;

namespace vorn {

// Pages side by side at the view's full width, from the first to the last
// (no wrap). Pages are dragged horizontally and snap to the nearest page, or
// to the neighbour when dragged far or fast enough. pageChanged() reports
// every page the view's middle reaches, while dragging and while an animated
// move passes the pages between, in order.
class DayPageView : public QWidget {
  Q_OBJECT

 public:
  explicit DayPageView(QWidget* parent = nullptr);

  // Takes the pages; `current` is shown without a pageChanged().
  void setPages(std::vector<QWidget*> pages, int current);
  int count() const { return static_cast<int>(pages_.size()); }
  int currentPage() const { return reported_; }
  QWidget* page(int index) const;

  void animateToPage(int index, int durationMs);
  void jumpToPage(int index);
  bool isMoving() const;

 signals:
  void pageChanged(int index);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void moveTo(double position);
  void layoutPages();
  void reportPage();
  double clampPosition(double position) const;

  std::vector<QWidget*> pages_;
  double position_ = 0;
  int reported_ = 0;
  QVariantAnimation* motion_;
  PageDrag drag_;
};

}  // namespace vorn
