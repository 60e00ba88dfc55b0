#include "app/widgets/section_accent.h"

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

void paintCoverImage(QPainter& painter, const QImage& image, const QRectF& box) {
  const QSizeF scaled = QSizeF(image.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(QRectF(box.center().x() - scaled.width() / 2,
                           box.center().y() - scaled.height() / 2, scaled.width(), scaled.height()),
                    image);
  painter.restore();
}

}  // namespace vorn
