#pragma once

#include <QColor>
#include <QRectF>
#include <QString>

class QPainter;

namespace vorn {

// The outlined glyphs of the search box, the search results and the custom
// web pages, drawn into a box.
enum class SearchGlyph {
  search,
  cross,
  arrowForward,
  arrowBack,
  keyboardReturn,
  clock,
  filter,
  searchOff,
  deleteBin,
  errorCircle,
  link,
  home,
  help,
  info,
  download,
  star,
};

void paintSearchGlyph(QPainter& painter, SearchGlyph glyph, const QRectF& box, const QColor& color);

// The glyph of a custom page's icon name, compared lower-cased: "link",
// "home", "help", "info", "download", "star"; any other name the link.
SearchGlyph customPageGlyph(const QString& iconName);

}  // namespace vorn
