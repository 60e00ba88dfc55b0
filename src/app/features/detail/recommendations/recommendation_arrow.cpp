#include "app/features/detail/recommendations/recommendation_arrow.h"

#include <QPainter>
#include <QPainterPath>

#include "app/theme/theme_controller.h"

namespace vorn {

RecommendationArrow::RecommendationArrow(bool forward, const ThemeController& theme,
                                         QWidget* parent)
    : QAbstractButton(parent), forward_(forward), theme_(theme) {
  setFixedSize(48, 48);
  setCursor(Qt::PointingHandCursor);
  setToolTip(forward ? QStringLiteral("下一页") : QStringLiteral("上一页"));
}

void RecommendationArrow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const AppThemeData& theme = theme_.theme();
  QColor fill = theme.palette.surface;
  fill.setAlphaF(underMouse() ? 0.95 : 0.85);
  painter.setBrush(fill);
  painter.setPen(QPen(theme.colors.borderColor, 1));
  painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
  // The chevron spans 30 points: half its height each way, a third across.
  const QPointF centre = QRectF(rect()).center();
  const double half = 15 / 2.0;
  const double reach = forward_ ? half / 2 : -half / 2;
  QPainterPath chevron;
  chevron.moveTo(centre.x() - reach, centre.y() - half);
  chevron.lineTo(centre.x() + reach, centre.y());
  chevron.lineTo(centre.x() - reach, centre.y() + half);
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(theme.colors.textPrimary, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.drawPath(chevron);
}

}  // namespace vorn
