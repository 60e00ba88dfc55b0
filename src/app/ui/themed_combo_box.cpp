#include "app/ui/themed_combo_box.h"

#include <QPainter>

#include "app/theme/search_metrics.h"
#include "app/theme/theme_controller.h"
#include "app/ui/browse_glyphs.h"

namespace vorn {

ThemedComboBox::ThemedComboBox(const ThemeController& theme, QWidget* parent)
    : QComboBox(parent), theme_(theme) {
  connect(&theme_, &ThemeController::changed, this, qOverload<>(&QWidget::update));
}

void ThemedComboBox::paintEvent(QPaintEvent* event) {
  QComboBox::paintEvent(event);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const double size = metrics::search::kFilterArrow;
  const QRectF arrow(width() - metrics::search::kFilterArrowInset - size, (height() - size) / 2,
                     size, size);
  const AppThemeData& theme = theme_.theme();
  paintBrowseGlyph(painter, BrowseGlyph::triangleDown, arrow,
                   isEnabled() ? theme.colors.textSecondary : theme.colors.textHint);
}

}  // namespace vorn
