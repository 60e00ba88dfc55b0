#include "app/features/home/lazy_row.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "app/theme/browse_colors.h"
#include "app/theme/browse_metrics.h"

namespace vorn {

namespace bm = metrics::browse;

RowArrow::RowArrow(Direction direction, QWidget* parent)
    : QAbstractButton(parent), direction_(direction), fade_(new QVariantAnimation(this)) {
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::NoFocus);
  fade_->setDuration(bm::kRowArrowFadeMs);
  connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    opacity_ = value.toDouble();
    update();
  });
  setShown(false);
  fade_->stop();
  opacity_ = 0;
}

void RowArrow::setShown(bool shown) {
  if (shown == shown_ && isEnabled() == shown) return;
  shown_ = shown;
  setEnabled(shown);
  setAttribute(Qt::WA_TransparentForMouseEvents, !shown);
  fade_->stop();
  fade_->setStartValue(opacity_);
  fade_->setEndValue(shown ? 1.0 : 0.0);
  fade_->start();
}

QSize RowArrow::sizeHint() const { return QSize(bm::kRowArrowSize, bm::kRowArrowSize); }

void RowArrow::paintEvent(QPaintEvent*) {
  if (opacity_ <= 0) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setOpacity(opacity_);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor::fromRgba(browse_colors::kRowArrow));
  painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
  QPen pen(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  painter.setPen(pen);
  const QPointF c = QRectF(rect()).center();
  const double s = width() * 0.14;
  const double dir = direction_ == Direction::next ? 1 : -1;
  painter.drawPolyline(QList<QPointF>{QPointF(c.x() - dir * s * 0.6, c.y() - s * 1.2),
                                      QPointF(c.x() + dir * s * 0.6, c.y()),
                                      QPointF(c.x() - dir * s * 0.6, c.y() + s * 1.2)});
}

LazyRow::LazyRow(int itemWidth, int gap, QWidget* parent)
    : QWidget(parent),
      itemWidth_(itemWidth),
      gap_(gap),
      scroll_(new QVariantAnimation(this)),
      previous_(new RowArrow(RowArrow::Direction::previous, this)),
      next_(new RowArrow(RowArrow::Direction::next, this)) {
  previous_->setObjectName(QStringLiteral("rowPrevious"));
  next_->setObjectName(QStringLiteral("rowNext"));
  scroll_->setDuration(bm::kRowScrollMs);
  scroll_->setEasingCurve(QEasingCurve::InOutCubic);
  connect(scroll_, &QVariantAnimation::valueChanged, this,
          [this](const QVariant& value) { setOffset(value.toDouble()); });
  connect(previous_, &QAbstractButton::clicked, this, &LazyRow::previousClicked);
  connect(next_, &QAbstractButton::clicked, this, &LazyRow::nextClicked);
}

void LazyRow::setItems(int count, Factory factory) {
  for (auto& [index, item] : built_) delete item;
  built_.clear();
  count_ = std::max(0, count);
  factory_ = std::move(factory);
  offset_ = std::clamp(offset_, 0.0, maxExtent());
  layoutItems();
}

double LazyRow::maxExtent() const {
  if (count_ == 0) return 0;
  const double content = static_cast<double>(count_) * pitch() - gap_;
  return std::max(0.0, content - width());
}

void LazyRow::setOffset(double offset) {
  const double clamped = std::clamp(offset, 0.0, maxExtent());
  if (clamped == offset_) return;
  offset_ = clamped;
  layoutItems();
  emit scrolled(offset_);
}

void LazyRow::animateTo(double target) {
  scroll_->stop();
  scroll_->setStartValue(offset_);
  scroll_->setEndValue(std::clamp(target, 0.0, maxExtent()));
  scroll_->start();
}

bool LazyRow::isAnimating() const { return scroll_->state() == QAbstractAnimation::Running; }

QWidget* LazyRow::builtItem(int index) const {
  const auto found = built_.find(index);
  return found == built_.end() ? nullptr : found->second;
}

void LazyRow::layoutItems() {
  const int first = std::max(0, static_cast<int>(std::floor(offset_ / pitch())) - 1);
  const int last = std::min(count_ - 1, static_cast<int>(std::ceil((offset_ + width()) / pitch())));
  for (auto it = built_.begin(); it != built_.end();) {
    if (it->first < first || it->first > last) {
      delete it->second;
      it = built_.erase(it);
    } else {
      ++it;
    }
  }
  for (int index = first; index <= last && factory_; ++index) {
    QWidget*& item = built_[index];
    if (item == nullptr) {
      item = factory_(index, this);
      item->show();
    }
    item->setGeometry(static_cast<int>(std::lround(index * pitch() - offset_)), 0, itemWidth_,
                      height());
  }
  placeArrows();
}

void LazyRow::placeArrows() {
  const int size = bm::kRowArrowSize;
  const int y = (height() - size) / 2;
  previous_->setGeometry(bm::kRowArrowInset, y, size, size);
  next_->setGeometry(width() - bm::kRowArrowInset - size, y, size, size);
  previous_->raise();
  next_->raise();
}

void LazyRow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const double before = offset_;
  offset_ = std::clamp(offset_, 0.0, maxExtent());
  layoutItems();
  if (offset_ != before) emit scrolled(offset_);
}

void LazyRow::wheelEvent(QWheelEvent* event) {
  // Only sideways turns (or shift + wheel, which Qt turns sideways): the
  // vertical wheel belongs to the page.
  const int amount = event->angleDelta().x();
  if (amount == 0 || maxExtent() <= 0) {
    event->ignore();
    return;
  }
  scroll_->stop();
  setOffset(offset_ - amount);
  event->accept();
}

}  // namespace vorn
