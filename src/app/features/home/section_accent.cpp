#include "app/features/home/section_accent.h"

#include <QPainter>

#include "app/theme/browse_colors.h"
#include "app/theme/browse_metrics.h"

namespace vorn {

SectionAccent::SectionAccent(QWidget* parent) : QWidget(parent) {
  setFixedSize(metrics::browse::kSectionAccentWidth, metrics::browse::kSectionAccentHeight);
}

void SectionAccent::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor::fromRgba(browse_colors::kAccent));
  painter.drawRoundedRect(rect(), 2, 2);
}

}  // namespace vorn
