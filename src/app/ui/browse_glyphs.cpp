#include "app/ui/browse_glyphs.h"

#include <QPainter>
#include <QPainterPath>

#include "app/theme/theme_controller.h"

namespace vorn {

namespace {

QPointF at(const QRectF& box, double x, double y) {
  return QPointF(box.left() + x * box.width(), box.top() + y * box.height());
}

QPainterPath polygon(const QRectF& box, std::initializer_list<std::pair<double, double>> points) {
  QPainterPath path;
  bool first = true;
  for (const auto& [x, y] : points) {
    if (first) path.moveTo(at(box, x, y));
    else path.lineTo(at(box, x, y));
    first = false;
  }
  path.closeSubpath();
  return path;
}

}  // namespace

void paintBrowseGlyph(QPainter& painter, BrowseGlyph glyph, const QRectF& box, const QColor& color) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  const double stroke = std::max(1.2, box.width() * 0.11);
  QPen pen(color, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  switch (glyph) {
    case BrowseGlyph::flame: {
      QPainterPath path;
      path.moveTo(at(box, 0.5, 0.05));
      path.cubicTo(at(box, 0.62, 0.3), at(box, 0.9, 0.42), at(box, 0.84, 0.7));
      path.cubicTo(at(box, 0.8, 0.9), at(box, 0.62, 0.98), at(box, 0.5, 0.98));
      path.cubicTo(at(box, 0.3, 0.98), at(box, 0.14, 0.86), at(box, 0.16, 0.64));
      path.cubicTo(at(box, 0.18, 0.46), at(box, 0.32, 0.4), at(box, 0.34, 0.26));
      path.cubicTo(at(box, 0.44, 0.36), at(box, 0.44, 0.46), at(box, 0.42, 0.54));
      path.cubicTo(at(box, 0.58, 0.42), at(box, 0.56, 0.2), at(box, 0.5, 0.05));
      painter.fillPath(path, color);
      break;
    }
    case BrowseGlyph::triangleUp:
      painter.fillPath(polygon(box, {{0.5, 0.22}, {0.86, 0.78}, {0.14, 0.78}}), color);
      break;
    case BrowseGlyph::triangleDown:
      painter.fillPath(polygon(box, {{0.14, 0.22}, {0.86, 0.22}, {0.5, 0.78}}), color);
      break;
    case BrowseGlyph::arrowUp:
    case BrowseGlyph::arrowDown: {
      const bool up = glyph == BrowseGlyph::arrowUp;
      painter.setPen(pen);
      painter.drawLine(at(box, 0.5, 0.15), at(box, 0.5, 0.85));
      const double tip = up ? 0.15 : 0.85;
      const double back = up ? 0.45 : 0.55;
      painter.drawPolyline(QList<QPointF>{at(box, 0.2, back), at(box, 0.5, tip), at(box, 0.8, back)});
      break;
    }
    case BrowseGlyph::dash:
      painter.setPen(pen);
      painter.drawLine(at(box, 0.25, 0.5), at(box, 0.75, 0.5));
      break;
    case BrowseGlyph::chevronRight:
      painter.setPen(pen);
      painter.drawPolyline(QList<QPointF>{at(box, 0.38, 0.2), at(box, 0.66, 0.5), at(box, 0.38, 0.8)});
      break;
    case BrowseGlyph::bolt:
      painter.fillPath(polygon(box, {{0.58, 0.04}, {0.18, 0.56}, {0.46, 0.56}, {0.38, 0.96},
                                     {0.82, 0.42}, {0.52, 0.42}}),
                       color);
      break;
    case BrowseGlyph::leaderboard:
      painter.fillRect(QRectF(at(box, 0.1, 0.5), at(box, 0.34, 0.9)), color);
      painter.fillRect(QRectF(at(box, 0.38, 0.2), at(box, 0.62, 0.9)), color);
      painter.fillRect(QRectF(at(box, 0.66, 0.38), at(box, 0.9, 0.9)), color);
      break;
    case BrowseGlyph::cloudOff: {
      painter.setPen(pen);
      QPainterPath cloud;
      cloud.addEllipse(QRectF(at(box, 0.14, 0.42), at(box, 0.46, 0.74)));
      cloud.addEllipse(QRectF(at(box, 0.32, 0.26), at(box, 0.7, 0.66)));
      cloud.addEllipse(QRectF(at(box, 0.54, 0.42), at(box, 0.86, 0.74)));
      painter.drawPath(cloud.simplified());
      painter.drawLine(at(box, 0.12, 0.12), at(box, 0.88, 0.88));
      break;
    }
    case BrowseGlyph::brokenImage: {
      painter.setPen(pen);
      painter.drawRoundedRect(QRectF(at(box, 0.12, 0.16), at(box, 0.88, 0.84)), 2, 2);
      painter.drawPolyline(QList<QPointF>{at(box, 0.12, 0.66), at(box, 0.36, 0.44),
                                          at(box, 0.5, 0.58), at(box, 0.62, 0.48),
                                          at(box, 0.88, 0.7)});
      painter.drawLine(at(box, 0.56, 0.16), at(box, 0.44, 0.84));
      break;
    }
    case BrowseGlyph::medal: {
      painter.fillPath(polygon(box, {{0.28, 0.04}, {0.44, 0.04}, {0.56, 0.4}, {0.4, 0.4}}), color);
      painter.fillPath(polygon(box, {{0.56, 0.04}, {0.72, 0.04}, {0.6, 0.4}, {0.44, 0.4}}), color);
      painter.setPen(Qt::NoPen);
      painter.setBrush(color);
      painter.drawEllipse(QRectF(at(box, 0.24, 0.42), at(box, 0.76, 0.94)));
      break;
    }
    case BrowseGlyph::tune:
      painter.setPen(pen);
      for (double y : {0.25, 0.5, 0.75}) painter.drawLine(at(box, 0.12, y), at(box, 0.88, y));
      painter.setBrush(color);
      painter.drawEllipse(at(box, 0.32, 0.25), box.width() * 0.09, box.width() * 0.09);
      painter.drawEllipse(at(box, 0.66, 0.5), box.width() * 0.09, box.width() * 0.09);
      painter.drawEllipse(at(box, 0.42, 0.75), box.width() * 0.09, box.width() * 0.09);
      break;
    case BrowseGlyph::calendarDay:
    case BrowseGlyph::calendarRange:
    case BrowseGlyph::calendarMonth: {
      painter.setPen(pen);
      painter.drawRoundedRect(QRectF(at(box, 0.14, 0.2), at(box, 0.86, 0.88)), 2, 2);
      painter.drawLine(at(box, 0.14, 0.38), at(box, 0.86, 0.38));
      painter.drawLine(at(box, 0.34, 0.1), at(box, 0.34, 0.26));
      painter.drawLine(at(box, 0.66, 0.1), at(box, 0.66, 0.26));
      painter.setPen(Qt::NoPen);
      painter.setBrush(color);
      if (glyph == BrowseGlyph::calendarDay) {
        painter.drawRect(QRectF(at(box, 0.28, 0.5), at(box, 0.46, 0.68)));
      } else if (glyph == BrowseGlyph::calendarRange) {
        painter.drawRect(QRectF(at(box, 0.26, 0.54), at(box, 0.74, 0.66)));
      } else {
        for (double x : {0.26, 0.44, 0.62}) {
          for (double y : {0.48, 0.66}) painter.drawRect(QRectF(at(box, x, y), at(box, x + 0.12, y + 0.1)));
        }
      }
      break;
    }
  }
  painter.restore();
}

BrowseGlyphMark::BrowseGlyphMark(BrowseGlyph glyph, const ThemeController& theme,
                                 QColor DesktopThemeColors::*role, int size, QWidget* parent)
    : QWidget(parent), glyph_(glyph), theme_(theme), role_(role) {
  setFixedSize(size, size);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  connect(&theme, &ThemeController::changed, this, qOverload<>(&QWidget::update));
}

void BrowseGlyphMark::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  paintBrowseGlyph(painter, glyph_, QRectF(rect()), theme_.theme().colors.*role_);
}

}  // namespace vorn
