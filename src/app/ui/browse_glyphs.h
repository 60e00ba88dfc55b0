#pragma once

#include <QColor>
#include <QRectF>
#include <QWidget>

class QPainter;

namespace vorn {

class ThemeController;
struct DesktopThemeColors;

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

// One glyph in a colour, as a square widget of `size` that clicks pass through.
class BrowseGlyphMark : public QWidget {
 public:
  // Drawn in the theme's `role` colour of the moment.
  BrowseGlyphMark(BrowseGlyph glyph, const ThemeController& theme, QColor DesktopThemeColors::*role,
                  int size, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  BrowseGlyph glyph_;
  const ThemeController& theme_;
  QColor DesktopThemeColors::*role_;
};

}  // namespace vorn
