#include "app/features/browse/discover_chip.h"

#include <QLinearGradient>
#include <QPainter>

#include "app/theme/app_theme.h"
#include "app/theme/browse_metrics.h"
#include "app/theme/theme_controller.h"

namespace vorn {

namespace bm = metrics::browse;

DiscoverChip::DiscoverChip(const QString& label, qint64 id, Look look,
                           const ThemeController& theme, QWidget* parent)
    : RankingCategoryChip(label, id, theme, parent), look_(look), theme_(theme) {}

void DiscoverChip::paintEvent(QPaintEvent* event) {
  if (!isSelected()) {
    RankingCategoryChip::paintEvent(event);
    return;
  }
  const AppThemeData& theme = theme_.theme();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  const double radius = box.height() / 2;
  const QColor accent = QColor::fromRgba(AppTheme::kAccent);
  QColor ink = accent;
  painter.setPen(Qt::NoPen);
  if (look_ == Look::tab) {
    QLinearGradient fill(box.topLeft(), box.bottomRight());
    fill.setColorAt(0, accent);
    fill.setColorAt(1, QColor::fromRgba(AppTheme::kAccentViolet));
    painter.setBrush(fill);
    ink = QColor::fromRgba(AppTheme::kOnAccent);
  } else {
    QColor tint = accent;
    tint.setAlphaF(bm::kDiscoverChipTint);
    painter.setBrush(tint);
  }
  painter.drawRoundedRect(box, radius, radius);
  painter.setFont(theme.font(bm::kCategoryChipTextSize, 700));
  painter.setPen(ink);
  painter.drawText(box, Qt::AlignCenter, text());
}

}  // namespace vorn
