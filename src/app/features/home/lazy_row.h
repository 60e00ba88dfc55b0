#pragma once

#include <QAbstractButton>
#include <QWidget>
#include <functional>
#include <map>

class QVariantAnimation;

namespace vorn {

// A round dark arrow laid over the edge of a row. A hidden arrow is
// transparent, disabled and lets clicks through to what lies below it.
class RowArrow : public QAbstractButton {
  Q_OBJECT

 public:
  enum class Direction { previous, next };

  RowArrow(Direction direction, QWidget* parent = nullptr);

  void setShown(bool shown);
  bool isShown() const { return shown_; }
  double opacity() const { return opacity_; }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Direction direction_;
  bool shown_ = false;
  double opacity_ = 0;
  QVariantAnimation* fade_;
};

// A horizontal row of equal items built lazily: only the items within one
// pitch of the view exist. It scrolls by offset (wheel, setOffset,
// animateTo) and carries the two arrows; its owner decides when they show and
// what a step is.
class LazyRow : public QWidget {
  Q_OBJECT

 public:
  using Factory = std::function<QWidget*(int index, QWidget* parent)>;

  LazyRow(int itemWidth, int gap, QWidget* parent = nullptr);

  // Replaces every item; the offset is kept within the new extent.
  void setItems(int count, Factory factory);
  int count() const { return count_; }
  int pitch() const { return itemWidth_ + gap_; }

  double offset() const { return offset_; }
  // How far the row can scroll: the items' width less the view's, at least 0.
  double maxExtent() const;
  void setOffset(double offset);
  // Moves to the target (held within 0..maxExtent) in 300 ms, ease in-out.
  void animateTo(double target);
  bool isAnimating() const;

  int builtCount() const { return static_cast<int>(built_.size()); }
  QWidget* builtItem(int index) const;

  RowArrow* previousArrow() const { return previous_; }
  RowArrow* nextArrow() const { return next_; }

 signals:
  void scrolled(double offset);
  void previousClicked();
  void nextClicked();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  void layoutItems();
  void placeArrows();

  int itemWidth_;
  int gap_;
  int count_ = 0;
  Factory factory_;
  double offset_ = 0;
  std::map<int, QWidget*> built_;
  QVariantAnimation* scroll_;
  RowArrow* previous_;
  RowArrow* next_;
};

}  // namespace vorn
