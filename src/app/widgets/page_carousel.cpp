#include "app/widgets/page_carousel.h"

#include <QDateTime>
#include <QMouseEvent>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

#include "app/theme/browse_metrics.h"

namespace vorn {

namespace {

// A drag farther than this share of the width, or faster than this, moves
// to the neighbour.
constexpr double kPageDragShare = 0.15;
constexpr double kFlingPagesPerSecond = 1.2;
constexpr double kTapSlop = 6;

}  // namespace

PageCarousel::PageCarousel(QWidget* parent)
    : QWidget(parent), motion_(new QVariantAnimation(this)) {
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
  return motion_->state() == QAbstractAnimation::Running || dragging_;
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
  pressed_ = true;
  dragging_ = false;
  pressPoint_ = event->position();
  motion_->stop();
  pressPosition_ = position_;
  pressTimeMs_ = QDateTime::currentMSecsSinceEpoch();
}

void PageCarousel::mouseMoveEvent(QMouseEvent* event) {
  if (!pressed_ || count() < 2 || width() <= 0) return;
  const double dx = event->position().x() - pressPoint_.x();
  if (!dragging_ && std::abs(dx) < kTapSlop) return;
  dragging_ = true;
  position_ = pressPosition_ - dx / width();
  layoutPages();
}

void PageCarousel::mouseReleaseEvent(QMouseEvent* event) {
  if (!pressed_ || event->button() != Qt::LeftButton) return;
  pressed_ = false;
  if (!dragging_) {
    // Back to rest if a press stopped a move half-way.
    if (position_ != std::round(position_)) animateTo(std::round(position_), metrics::browse::kBannerSnapMs);
    emit pageTapped(current_);
    return;
  }
  dragging_ = false;
  const double moved = position_ - pressPosition_;
  const double seconds =
      std::max(1.0, static_cast<double>(QDateTime::currentMSecsSinceEpoch() - pressTimeMs_)) /
      1000.0;
  double target = std::round(pressPosition_);
  if (std::abs(moved) > kPageDragShare || std::abs(moved) / seconds > kFlingPagesPerSecond) {
    target += moved > 0 ? 1 : -1;
  }
  animateTo(target, metrics::browse::kBannerSnapMs);
}

}  // namespace vorn
