#include "app/ui/progress_spinner.h"

#include <QPainter>
#include <QVariantAnimation>

#include "app/theme/theme_controller.h"

namespace vorn {

namespace {
constexpr int kTurnMs = 1000;
constexpr double kArcDegrees = 270;
}  // namespace

ProgressSpinner::ProgressSpinner(const ThemeController& theme, int size, QWidget* parent)
    : QWidget(parent), theme_(theme), turn_(new QVariantAnimation(this)) {
  setFixedSize(size, size);
  turn_->setStartValue(0.0);
  turn_->setEndValue(360.0);
  turn_->setDuration(kTurnMs);
  turn_->setLoopCount(-1);
  connect(turn_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    angle_ = value.toDouble();
    update();
  });
}

void ProgressSpinner::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const double stroke = std::max(2.0, width() / 10.0);
  QPen pen(theme_.theme().scheme.primary, stroke);
  pen.setCapStyle(Qt::RoundCap);
  painter.setPen(pen);
  const QRectF box = QRectF(rect()).adjusted(stroke, stroke, -stroke, -stroke);
  painter.drawArc(box, static_cast<int>(-angle_ * 16), static_cast<int>(kArcDegrees * 16));
}

void ProgressSpinner::showEvent(QShowEvent* event) {
  turn_->start();
  QWidget::showEvent(event);
}

void ProgressSpinner::hideEvent(QHideEvent* event) {
  turn_->stop();
  QWidget::hideEvent(event);
}

}  // namespace vorn
