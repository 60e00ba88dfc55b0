#include "app/features/player/player_bar_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace vorn {

namespace {

void paintSkip(QPainter& painter, const QRectF& r, bool next) {
  QPainterPath triangle;
  const double left = r.left() + r.width() * (next ? 0.22 : 0.38);
  const double right = r.left() + r.width() * (next ? 0.62 : 0.78);
  const double tip = next ? right : left;
  const double base = next ? left : right;
  triangle.moveTo(base, r.top() + r.height() * 0.25);
  triangle.lineTo(tip, r.center().y());
  triangle.lineTo(base, r.top() + r.height() * 0.75);
  triangle.closeSubpath();
  painter.fillPath(triangle, Qt::white);
  const double bar = next ? r.left() + r.width() * 0.7 : r.left() + r.width() * 0.22;
  painter.fillRect(QRectF(bar, r.top() + r.height() * 0.25, r.width() * 0.08, r.height() * 0.5),
                   Qt::white);
}

void paint(QPainter& painter, PlayerBarIcon icon, const QRectF& r) {
  QPen pen(Qt::white, std::max(1.5, r.width() / 12));
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  const auto at = [&r](double x, double y) {
    return QPointF(r.left() + r.width() * x, r.top() + r.height() * y);
  };
  switch (icon) {
    case PlayerBarIcon::skipPrevious:
    case PlayerBarIcon::skipNext:
      paintSkip(painter, r, icon == PlayerBarIcon::skipNext);
      break;
    case PlayerBarIcon::audioTrack:  // a note
      painter.drawLine(at(0.62, 0.2), at(0.62, 0.7));
      painter.drawLine(at(0.62, 0.2), at(0.82, 0.28));
      painter.drawEllipse(QRectF(at(0.3, 0.58), at(0.62, 0.82)));
      break;
    case PlayerBarIcon::subtitles:
      painter.drawRoundedRect(QRectF(at(0.12, 0.2), at(0.88, 0.8)), 2, 2);
      painter.drawLine(at(0.25, 0.6), at(0.55, 0.6));
      painter.drawLine(at(0.62, 0.6), at(0.75, 0.6));
      break;
    case PlayerBarIcon::keyboard:
      painter.drawRoundedRect(QRectF(at(0.08, 0.25), at(0.92, 0.75)), 2, 2);
      for (double x : {0.25, 0.42, 0.58, 0.75}) painter.drawPoint(at(x, 0.42));
      painter.drawLine(at(0.3, 0.6), at(0.7, 0.6));
      break;
    case PlayerBarIcon::camera:
      painter.drawRoundedRect(QRectF(at(0.1, 0.3), at(0.9, 0.8)), 2, 2);
      painter.drawLine(at(0.35, 0.3), at(0.42, 0.2));
      painter.drawLine(at(0.42, 0.2), at(0.58, 0.2));
      painter.drawLine(at(0.58, 0.2), at(0.65, 0.3));
      painter.drawEllipse(QRectF(at(0.37, 0.4), at(0.63, 0.68)));
      break;
    case PlayerBarIcon::tune:
      for (double y : {0.25, 0.5, 0.75}) painter.drawLine(at(0.12, y), at(0.88, y));
      painter.setBrush(Qt::white);
      painter.drawEllipse(at(0.3, 0.25), r.width() * 0.07, r.width() * 0.07);
      painter.drawEllipse(at(0.65, 0.5), r.width() * 0.07, r.width() * 0.07);
      painter.drawEllipse(at(0.4, 0.75), r.width() * 0.07, r.width() * 0.07);
      break;
    case PlayerBarIcon::folder: {
      QPainterPath outline;
      outline.moveTo(at(0.1, 0.25));
      outline.lineTo(at(0.4, 0.25));
      outline.lineTo(at(0.48, 0.35));
      outline.lineTo(at(0.9, 0.35));
      outline.lineTo(at(0.9, 0.8));
      outline.lineTo(at(0.1, 0.8));
      outline.closeSubpath();
      painter.drawPath(outline);
      break;
    }
    case PlayerBarIcon::fastForward: {
      painter.setPen(Qt::NoPen);
      for (double start : {0.12, 0.5}) {
        QPainterPath triangle;
        triangle.moveTo(at(start, 0.25));
        triangle.lineTo(at(start + 0.38, 0.5));
        triangle.lineTo(at(start, 0.75));
        triangle.closeSubpath();
        painter.fillPath(triangle, Qt::white);
      }
      break;
    }
    case PlayerBarIcon::close:
      painter.drawLine(at(0.25, 0.25), at(0.75, 0.75));
      painter.drawLine(at(0.75, 0.25), at(0.25, 0.75));
      break;
  }
}

}  // namespace

QIcon playerBarIcon(PlayerBarIcon icon, int size) {
  QPixmap pixmap(size * 2, size * 2);
  pixmap.setDevicePixelRatio(2);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  paint(painter, icon, QRectF(0, 0, size, size));
  painter.end();
  return QIcon(pixmap);
}

}  // namespace vorn
