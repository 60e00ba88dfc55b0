#include "app/features/browse/day_page_view.h"

#include <QMouseEvent>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

#include "app/theme/browse_metrics.h"

namespace vorn {

namespace {

// A drag past a fifth of the width, or faster than a page a second, goes on
// to the neighbour.
constexpr PageDragRule kDayDrag{0.2, 1.0, 6};

}  // namespace

DayPageView::DayPageView(QWidget* parent)
    : QWidget(parent), motion_(new QVariantAnimation(this)), drag_(kDayDrag) {
  connect(motion_, &QVariantAnimation::valueChanged, this,
          [this](const QVariant& value) { moveTo(value.toDouble()); });
}

void DayPageView::setPages(std::vector<QWidget*> pages, int current) {
  motion_->stop();
  for (QWidget* page : pages_) delete page;
  pages_ = std::move(pages);
  for (QWidget* page : pages_) page->setParent(this);
  reported_ = pages_.empty() ? 0 : std::clamp(current, 0, count() - 1);
  position_ = reported_;
  layoutPages();
}

QWidget* DayPageView::page(int index) const {
  return index >= 0 && index < count() ? pages_[static_cast<size_t>(index)] : nullptr;
}

void DayPageView::animateToPage(int index, int durationMs) {
  if (index < 0 || index >= count()) return;
  motion_->stop();
  motion_->setDuration(std::max(1, durationMs));
  motion_->setEasingCurve(QEasingCurve::InOutCubic);
  motion_->setStartValue(position_);
  motion_->setEndValue(static_cast<double>(index));
  motion_->start();
}

void DayPageView::jumpToPage(int index) {
  if (index < 0 || index >= count()) return;
  motion_->stop();
  moveTo(index);
}

bool DayPageView::isMoving() const {
  return motion_->state() == QAbstractAnimation::Running || drag_.isDragging();
}

double DayPageView::clampPosition(double position) const {
  return std::clamp(position, 0.0, static_cast<double>(std::max(0, count() - 1)));
}

void DayPageView::moveTo(double position) {
  position_ = clampPosition(position);
  layoutPages();
  reportPage();
}

void DayPageView::reportPage() {
  const int shown = static_cast<int>(std::lround(position_));
  if (shown == reported_) return;
  // Every page between is reached on the way, in order.
  const int step = shown > reported_ ? 1 : -1;
  while (reported_ != shown) {
    reported_ += step;
    emit pageChanged(reported_);
  }
}

void DayPageView::layoutPages() {
  for (int index = 0; index < count(); ++index) {
    QWidget* page = pages_[static_cast<size_t>(index)];
    const double distance = index - position_;
    if (std::abs(distance) >= 1) {
      page->hide();
      continue;
    }
    page->setGeometry(static_cast<int>(std::lround(distance * width())), 0, width(), height());
    page->show();
  }
}

void DayPageView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutPages();
}

void DayPageView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  motion_->stop();
  drag_.press(event->position(), position_);
}

void DayPageView::mouseMoveEvent(QMouseEvent* event) {
  if (count() < 2) return;
  if (const std::optional<double> to = drag_.move(event->position(), width())) moveTo(*to);
}

void DayPageView::mouseReleaseEvent(QMouseEvent* event) {
  if (!drag_.isPressed() || event->button() != Qt::LeftButton) return;
  const double target = clampPosition(drag_.release(position_).value_or(std::round(position_)));
  if (target != position_) animateToPage(static_cast<int>(target), metrics::browse::kBannerSnapMs);
}

}  // namespace vorn
