#include "app/ui/elided_label.h"

#include <QPainter>

#include "app/theme/text_metrics.h"
#include "app/ui/clamped_label.h"

namespace vorn {

ElidedLabel::ElidedLabel(const QString& text, const QFont& font, const QColor& colour,
                         QWidget* parent)
    : QWidget(parent), text_(text), colour_(colour) {
  setFont(font);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize ElidedLabel::sizeHint() const {
  const QFontMetrics metrics(font());
  return {naturalTextWidth(text_, metrics, metrics::kTextPreferredWidthMax), metrics.height()};
}

QSize ElidedLabel::minimumSizeHint() const { return {0, QFontMetrics(font()).height()}; }

void ElidedLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(colour_);
  painter.setFont(font());
  painter.drawText(rect(), Qt::AlignVCenter | Qt::AlignLeft,
                   elideToWidth(text_, fontMetrics(), width()));
}

void ElidedLabel::setColour(const QColor& colour) {
  if (colour == colour_) return;
  colour_ = colour;
  update();
}

void ElidedLabel::setText(const QString& text) {
  if (text == text_) return;
  text_ = text;
  updateGeometry();
  update();
}

}  // namespace vorn
