#include "platform/media/controls/seek_bar.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace vorn::platform {

using std::chrono::microseconds;

SeekBar::SeekBar(const DesktopControlsTheme& theme, QWidget* parent)
    : QWidget(parent), theme_(theme) {
  setFixedHeight(theme.seekStripHeight);
  setMouseTracking(true);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::NoFocus);
  barHeight_.setDuration(static_cast<int>(theme.seekBarTransition.count()));
  barHeight_.setStartValue(theme.seekBarHeight);
  barHeight_.setEndValue(theme.seekBarHeight);
  thumbSize_.setDuration(static_cast<int>(theme.thumbTransition.count()));
  thumbSize_.setStartValue(0.0);
  thumbSize_.setEndValue(0.0);
  connect(&barHeight_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
  connect(&thumbSize_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

void SeekBar::setPosition(microseconds position) {
  if (position == position_) return;
  position_ = position;
  if (!dragPosition_) update();
}

void SeekBar::setDuration(microseconds duration) {
  if (duration == duration_) return;
  duration_ = duration;
  update();
}

void SeekBar::setBuffer(microseconds buffer) {
  if (buffer == buffer_) return;
  buffer_ = buffer;
  update();
}

QRectF SeekBar::trackRect() const {
  const double margin = theme_.seekStripSideMargin;
  return QRectF(margin, 0, std::max(0.0, width() - 2 * margin), height());
}

double SeekBar::fractionOf(microseconds time) const {
  if (duration_ <= microseconds{0}) return 0;
  return std::clamp(static_cast<double>(time.count()) / static_cast<double>(duration_.count()), 0.0,
                    1.0);
}

microseconds SeekBar::positionAt(double x) const {
  const QRectF track = trackRect();
  if (track.width() <= 0) return microseconds{0};
  const double fraction = std::clamp((x - track.left()) / track.width(), 0.0, 1.0);
  return microseconds{static_cast<long long>(fraction * static_cast<double>(duration_.count()))};
}

void SeekBar::setHovered(bool hovered) {
  const auto animate = [](QVariantAnimation& animation, double target) {
    animation.stop();
    animation.setStartValue(animation.currentValue().isValid() ? animation.currentValue()
                                                               : animation.endValue());
    animation.setEndValue(target);
    animation.start();
  };
  animate(barHeight_, hovered ? theme_.seekBarHoverHeight : theme_.seekBarHeight);
  animate(thumbSize_, hovered ? theme_.seekThumbSize : 0.0);
}

void SeekBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF track = trackRect();
  const double barHeight =
      (barHeight_.currentValue().isValid() ? barHeight_.currentValue() : barHeight_.endValue())
          .toDouble();
  const double top = track.center().y() - barHeight / 2;
  const auto part = [&](double from, double to) {
    return QRectF(track.left() + track.width() * from, top, track.width() * (to - from), barHeight);
  };
  const double played = fractionOf(dragPosition_.value_or(position_));
  painter.fillRect(part(0, 1), theme_.seekTrackColor);
  painter.fillRect(part(0, fractionOf(buffer_)), theme_.seekBufferColor);
  if (hoverX_) {
    const double hovered =
        std::clamp((*hoverX_ - track.left()) / std::max(1.0, track.width()), 0.0, 1.0);
    painter.fillRect(part(0, hovered), theme_.seekHoverColor);
  }
  painter.fillRect(part(0, played), theme_.seekPlayedColor);

  const double thumb =
      (thumbSize_.currentValue().isValid() ? thumbSize_.currentValue() : thumbSize_.endValue())
          .toDouble();
  if (thumb > 0.5) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme_.seekThumbColor);
    painter.drawEllipse(QPointF(track.left() + track.width() * played, track.center().y()),
                        thumb / 2, thumb / 2);
  }
}

void SeekBar::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  setHovered(true);
}

void SeekBar::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  hoverX_.reset();
  if (!dragPosition_) setHovered(false);
  update();
}

void SeekBar::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || duration_ <= microseconds{0}) return;
  dragPosition_ = positionAt(event->position().x());
  update();
  event->accept();
}

void SeekBar::mouseMoveEvent(QMouseEvent* event) {
  hoverX_ = event->position().x();
  if (dragPosition_) dragPosition_ = positionAt(event->position().x());
  update();
}

void SeekBar::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !dragPosition_) return;
  const microseconds target = *dragPosition_;
  dragPosition_.reset();
  position_ = target;
  if (!rect().contains(event->position().toPoint())) setHovered(false);
  update();
  emit seekRequested(target);
}

}  // namespace vorn::platform
