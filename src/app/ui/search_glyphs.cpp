#include "app/ui/search_glyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace vorn {

namespace {

QPointF searchGlyphAt(const QRectF& box, double x, double y) {
  return QPointF(box.left() + x * box.width(), box.top() + y * box.height());
}

QRectF searchGlyphRect(const QRectF& box, double x, double y, double w, double h) {
  return QRectF(searchGlyphAt(box, x, y), QSizeF(w * box.width(), h * box.height()));
}

void drawLines(QPainter& painter, const QRectF& box,
               std::initializer_list<std::pair<double, double>> points) {
  QList<QPointF> line;
  for (const auto& [x, y] : points) line << searchGlyphAt(box, x, y);
  painter.drawPolyline(line);
}

}  // namespace

SearchGlyph customPageGlyph(const QString& iconName) {
  const QString name = iconName.toLower();
  if (name == QStringLiteral("home")) return SearchGlyph::home;
  if (name == QStringLiteral("help")) return SearchGlyph::help;
  if (name == QStringLiteral("info")) return SearchGlyph::info;
  if (name == QStringLiteral("download")) return SearchGlyph::download;
  if (name == QStringLiteral("star")) return SearchGlyph::star;
  return SearchGlyph::link;
}

void paintSearchGlyph(QPainter& painter, SearchGlyph glyph, const QRectF& box, const QColor& color) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  const double stroke = std::max(1.3, box.width() * 0.085);
  painter.setPen(QPen(color, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(Qt::NoBrush);
  switch (glyph) {
    case SearchGlyph::search:
      painter.drawEllipse(searchGlyphRect(box, 0.14, 0.14, 0.56, 0.56));
      drawLines(painter, box, {{0.62, 0.62}, {0.88, 0.88}});
      break;
    case SearchGlyph::cross:
      drawLines(painter, box, {{0.25, 0.25}, {0.75, 0.75}});
      drawLines(painter, box, {{0.75, 0.25}, {0.25, 0.75}});
      break;
    case SearchGlyph::searchOff:
      painter.drawEllipse(searchGlyphRect(box, 0.14, 0.14, 0.56, 0.56));
      drawLines(painter, box, {{0.62, 0.62}, {0.88, 0.88}});
      drawLines(painter, box, {{0.1, 0.9}, {0.9, 0.1}});
      break;
    case SearchGlyph::arrowForward:
      drawLines(painter, box, {{0.16, 0.5}, {0.84, 0.5}});
      drawLines(painter, box, {{0.54, 0.2}, {0.84, 0.5}, {0.54, 0.8}});
      break;
    case SearchGlyph::arrowBack:
      drawLines(painter, box, {{0.84, 0.5}, {0.16, 0.5}});
      drawLines(painter, box, {{0.46, 0.2}, {0.16, 0.5}, {0.46, 0.8}});
      break;
    case SearchGlyph::keyboardReturn:
      drawLines(painter, box, {{0.82, 0.2}, {0.82, 0.6}, {0.2, 0.6}});
      drawLines(painter, box, {{0.4, 0.4}, {0.2, 0.6}, {0.4, 0.8}});
      break;
    case SearchGlyph::clock:
      painter.drawEllipse(searchGlyphRect(box, 0.12, 0.12, 0.76, 0.76));
      drawLines(painter, box, {{0.5, 0.28}, {0.5, 0.5}, {0.66, 0.62}});
      break;
    case SearchGlyph::filter:
      drawLines(painter, box, {{0.14, 0.24}, {0.86, 0.24}, {0.58, 0.56}, {0.58, 0.84}, {0.42, 0.76},
                               {0.42, 0.56}, {0.14, 0.24}});
      break;
    case SearchGlyph::deleteBin:
      drawLines(painter, box, {{0.16, 0.26}, {0.84, 0.26}});
      drawLines(painter, box, {{0.38, 0.26}, {0.4, 0.14}, {0.6, 0.14}, {0.62, 0.26}});
      drawLines(painter, box, {{0.24, 0.26}, {0.3, 0.88}, {0.7, 0.88}, {0.76, 0.26}});
      break;
    case SearchGlyph::errorCircle:
    case SearchGlyph::info:
    case SearchGlyph::help: {
      painter.drawEllipse(searchGlyphRect(box, 0.1, 0.1, 0.8, 0.8));
      if (glyph == SearchGlyph::errorCircle) {
        drawLines(painter, box, {{0.5, 0.3}, {0.5, 0.56}});
        painter.drawPoint(searchGlyphAt(box, 0.5, 0.7));
      } else if (glyph == SearchGlyph::info) {
        drawLines(painter, box, {{0.5, 0.46}, {0.5, 0.7}});
        painter.drawPoint(searchGlyphAt(box, 0.5, 0.32));
      } else {
        QPainterPath hook;
        hook.moveTo(searchGlyphAt(box, 0.38, 0.4));
        hook.cubicTo(searchGlyphAt(box, 0.38, 0.22), searchGlyphAt(box, 0.64, 0.22),
                     searchGlyphAt(box, 0.62, 0.42));
        hook.cubicTo(searchGlyphAt(box, 0.6, 0.52), searchGlyphAt(box, 0.5, 0.5),
                     searchGlyphAt(box, 0.5, 0.6));
        painter.drawPath(hook);
        painter.drawPoint(searchGlyphAt(box, 0.5, 0.72));
      }
      break;
    }
    case SearchGlyph::link:
      painter.drawRoundedRect(searchGlyphRect(box, 0.08, 0.36, 0.44, 0.28), box.width() * 0.13,
                              box.width() * 0.13);
      painter.drawRoundedRect(searchGlyphRect(box, 0.48, 0.36, 0.44, 0.28), box.width() * 0.13,
                              box.width() * 0.13);
      drawLines(painter, box, {{0.34, 0.5}, {0.66, 0.5}});
      break;
    case SearchGlyph::home:
      drawLines(painter, box, {{0.12, 0.46}, {0.5, 0.14}, {0.88, 0.46}});
      drawLines(painter, box, {{0.22, 0.4}, {0.22, 0.84}, {0.78, 0.84}, {0.78, 0.4}});
      break;
    case SearchGlyph::download:
      drawLines(painter, box, {{0.5, 0.14}, {0.5, 0.64}});
      drawLines(painter, box, {{0.28, 0.44}, {0.5, 0.66}, {0.72, 0.44}});
      drawLines(painter, box, {{0.16, 0.72}, {0.16, 0.86}, {0.84, 0.86}, {0.84, 0.72}});
      break;
    case SearchGlyph::star:
      drawLines(painter, box, {{0.5, 0.1}, {0.61, 0.37}, {0.9, 0.39}, {0.68, 0.58}, {0.75, 0.87},
                               {0.5, 0.71}, {0.25, 0.87}, {0.32, 0.58}, {0.1, 0.39}, {0.39, 0.37},
                               {0.5, 0.1}});
      break;
  }
  painter.restore();
}

}  // namespace vorn
