#include "app/features/home/page_carousel.h"

#include <QMouseEvent>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

#include "app/theme/browse_metrics.h"

namespace vorn {

namespace {

// A drag farther than 15 % of the width, or faster than 1.2 pages a second,
// moves to the neighbour; a press that moves less than 6 is a tap.
constexpr PageDragRule kCarouselDrag{0.15, 1.2, 6};

}  // namespace

PageCarousel::PageCarousel(QWidget* parent)
    : QWidget(parent), motion_(new QVariantAnimation(this)), drag_(kCarouselDrag) {
  connect(motion_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    position_ = value.toDouble();
    layoutPages();
  });
  connect(motion_, &QVariantAnimation::finished, this, &PageCarousel::settle);
}

void PageCarousel::setPages(int count, Factory factory, int current) {
  motion_->stop();
  for (QWidget* page : pages_) delete page;
  pages_.clear();
  for (int index = 0; index < count; ++index) {
    QWidget* page = factory(index, this);
    page->show();
    pages_.push_back(page);
  }
  current_ = count == 0 ? 0 : std::clamp(current, 0, count - 1);
  position_ = current_;
  layoutPages();
}

QWidget* PageCarousel::page(int index) const {
  return index >= 0 && index < count() ? pages_[static_cast<size_t>(index)] : nullptr;
}

int PageCarousel::wrap(long long index) const {
  const long long n = count();
  return n == 0 ? 0 : static_cast<int>(((index % n) + n) % n);
}

void PageCarousel::layoutPages() {
  const int n = count();
  if (n == 0) return;
  for (int index = 0; index < n; ++index) {
    // The page's distance from the view in pages, wrapped into (-n/2, n/2].
    double distance = std::fmod(index - position_, static_cast<double>(n));
    if (distance > n / 2.0) distance -= n;
    if (distance <= -n / 2.0) distance += n;
    QWidget* page = pages_[static_cast<size_t>(index)];
    if (n > 1 && std::abs(distance) >= 1) {
      page->hide();
      continue;
    }
    page->setGeometry(static_cast<int>(std::lround(distance * width())), 0, width(), height());
    page->show();
  }
}

void PageCarousel::animateToNext(int durationMs) {
  if (count() < 2) return;
  animateTo(std::round(position_) + 1, durationMs);
}

void PageCarousel::showPage(int index) {
  if (index < 0 || index >= count()) return;
  motion_->stop();
  position_ = index;
  layoutPages();
  settle();
}

bool PageCarousel::isMoving() const {
  return motion_->state() == QAbstractAnimation::Running || drag_.isDragging();
}

void PageCarousel::animateTo(double position, int durationMs) {
  motion_->stop();
  motion_->setDuration(std::max(1, durationMs));
  motion_->setEasingCurve(QEasingCurve::InOutCubic);
  motion_->setStartValue(position_);
  motion_->setEndValue(position);
  motion_->start();
}

void PageCarousel::settle() {
  const int shown = wrap(std::llround(position_));
  position_ = shown;
  layoutPages();
  if (shown == current_) return;
  current_ = shown;
  emit pageChanged(current_);
}

void PageCarousel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutPages();
}

void PageCarousel::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  motion_->stop();
  drag_.press(event->position(), position_);
}

void PageCarousel::mouseMoveEvent(QMouseEvent* event) {
  if (count() < 2) return;
  const std::optional<double> to = drag_.move(event->position(), width());
  if (!to) return;
  position_ = *to;
  layoutPages();
}

void PageCarousel::mouseReleaseEvent(QMouseEvent* event) {
  if (!drag_.isPressed() || event->button() != Qt::LeftButton) return;
  const std::optional<double> target = drag_.release(position_);
  if (!target) {
    // Back to rest if a press stopped a move half-way.
    if (position_ != std::round(position_)) animateTo(std::round(position_), metrics::browse::kBannerSnapMs);
    emit pageTapped(current_);
    return;
  }
  animateTo(*target, metrics::browse::kBannerSnapMs);
}

}  // namespace vorn
