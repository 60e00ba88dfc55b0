#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

namespace vorn {

// Small filled or outlined glyphs of the browsing pages, drawn into a box.
enum class BrowseGlyph {
  flame,
  triangleUp,
  triangleDown,
  arrowUp,
  arrowDown,
  dash,
  chevronRight,
  bolt,
  leaderboard,
  cloudOff,
  brokenImage,
  medal,
  tune,
  calendarDay,
  calendarRange,
  calendarMonth,
};

void paintBrowseGlyph(QPainter& painter, BrowseGlyph glyph, const QRectF& box, const QColor& color);

}  // namespace vorn
