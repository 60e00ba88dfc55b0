#pragma once

#include <QWidget>
#include <functional>
#include <vector>

#include "app/ui/page_drag.h"

class QVariantAnimation;

namespace vorn {

// One page at a time at the carousel's full width, wrapping around endlessly
// in both directions. Pages are dragged with the mouse (or touch) and snap to
// the nearest page, or to the neighbour when dragged far or fast enough; a
// press that does not move is a tap on the current page. No automatic
// advance: the owner calls animateToNext().
class PageCarousel : public QWidget {
  Q_OBJECT

 public:
  using Factory = std::function<QWidget*(int index, QWidget* parent)>;

  explicit PageCarousel(QWidget* parent = nullptr);

  // Replaces the pages; `current` is shown, without a pageChanged().
  void setPages(int count, Factory factory, int current);
  int count() const { return static_cast<int>(pages_.size()); }
  int currentIndex() const { return current_; }
  QWidget* page(int index) const;

  // Moves to the page after the current one (the first after the last).
  void animateToNext(int durationMs);
  // Moves to a page at once (as a finished drag would).
  void showPage(int index);
  bool isMoving() const;

 signals:
  // A drag or a move ended on another page.
  void pageChanged(int index);
  void pageTapped(int index);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void layoutPages();
  void animateTo(double position, int durationMs);
  void settle();
  int wrap(long long index) const;

  std::vector<QWidget*> pages_;
  int current_ = 0;
  double position_ = 0;  // in pages, not wrapped
  QVariantAnimation* motion_;
  PageDrag drag_;
};

}  // namespace vorn
