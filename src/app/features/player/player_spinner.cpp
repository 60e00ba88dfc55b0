#include "app/features/player/player_spinner.h"

#include <QPainter>

namespace vorn {

PlayerSpinner::PlayerSpinner(int size, int stroke, QWidget* parent)
    : QWidget(parent), stroke_(stroke) {
  setFixedSize(size, size);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  turn_.setInterval(50);
  connect(&turn_, &QTimer::timeout, this, [this] {
    angle_ = (angle_ + 30) % 360;
    update();
  });
}

void PlayerSpinner::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPen pen(Qt::white, stroke_);
  pen.setCapStyle(Qt::RoundCap);
  painter.setPen(pen);
  const QRectF arc = QRectF(rect()).adjusted(stroke_, stroke_, -stroke_, -stroke_);
  painter.drawArc(arc, -angle_ * 16, 270 * 16);
}

void PlayerSpinner::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  turn_.start();
}

void PlayerSpinner::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  turn_.stop();
}

}  // namespace vorn
