#pragma once

// Building blocks of the drawn line icons: outlines on a 24 x 24 grid,
// stroked in the house line style.
#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QRectF>
#include <algorithm>
#include <initializer_list>

namespace vorn::icon_paths {

inline constexpr double kGrid = 24.0;
inline constexpr double kStroke = 1.8;

inline QPainterPath polyline(std::initializer_list<QPointF> points, bool closed = false) {
  QPainterPath path;
  bool first = true;
  for (const QPointF& point : points) {
    if (first) {
      path.moveTo(point);
      first = false;
    } else {
      path.lineTo(point);
    }
  }
  if (closed) path.closeSubpath();
  return path;
}

inline QPainterPath roundedRect(const QRectF& rect, double radius) {
  QPainterPath path;
  path.addRoundedRect(rect, radius, radius);
  return path;
}

inline QPainterPath circle(QPointF centre, double radius) {
  QPainterPath path;
  path.addEllipse(centre, radius, radius);
  return path;
}

inline QPainterPath arc(const QRectF& box, double startDegrees, double sweepDegrees) {
  QPainterPath path;
  path.arcMoveTo(box, startDegrees);
  path.arcTo(box, startDegrees, sweepDegrees);
  return path;
}

// Strokes a grid outline into the square at the top left of `rect`, with
// round caps and joins; `filled` also fills it in the same colour.
inline void strokeOutline(QPainter& painter, const QPainterPath& outline, const QRectF& rect,
                          const QColor& color, bool filled = false) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.translate(rect.topLeft());
  const double scale = std::min(rect.width(), rect.height()) / kGrid;
  painter.scale(scale, scale);
  QPen pen(color, kStroke);
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  painter.setPen(pen);
  painter.setBrush(filled ? QBrush(color) : QBrush(Qt::NoBrush));
  painter.drawPath(outline);
  painter.restore();
}

}  // namespace vorn::icon_paths
