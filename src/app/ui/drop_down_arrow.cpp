#include "app/ui/drop_down_arrow.h"

#include <QPainter>
#include <QWidget>

#include "app/theme/search_metrics.h"
#include "app/ui/browse_glyphs.h"

namespace vorn {

void paintDropDownArrow(QWidget* box, const QColor& colour) {
  QPainter painter(box);
  painter.setRenderHint(QPainter::Antialiasing);
  const double size = metrics::search::kFilterArrow;
  const QRectF arrow(box->width() - metrics::search::kFilterArrowInset - size,
                     (box->height() - size) / 2, size, size);
  paintBrowseGlyph(painter, BrowseGlyph::triangleDown, arrow, colour);
}

}  // namespace vorn
