#include "app/features/search/search_chip.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

#include "app/theme/browse_colors.h"
#include "app/theme/search_metrics.h"
#include "app/theme/theme_controller.h"

namespace vorn {

namespace sm = metrics::search;

namespace {}  // namespace

SearchChip::SearchChip(const QString& keyword, std::optional<SearchGlyph> glyph,
                       std::optional<int> rank, const ThemeController& theme, QWidget* parent)
    : QAbstractButton(parent), glyph_(glyph), rank_(rank), theme_(theme) {
  setText(keyword);
  setFocusPolicy(Qt::NoFocus);
  setCursor(Qt::PointingHandCursor);
  setFixedHeight(sm::kChipHeight);
  connect(&theme_, &ThemeController::changed, this, qOverload<>(&QWidget::update));
}

QString SearchChip::leadText() const { return rank_ ? QString::number(*rank_) : QString(); }

QSize SearchChip::sizeHint() const {
  const AppThemeData& theme = theme_.theme();
  double width = 2 * sm::kChipPaddingX +
                 QFontMetricsF(theme.font(sm::kChipTextSize, 500)).horizontalAdvance(text());
  if (glyph_) width += sm::kChipGlyph + sm::kChipGap;
  if (rank_) {
    width += QFontMetricsF(theme.font(sm::kRankTextSize, 700)).horizontalAdvance(leadText()) +
             sm::kChipGap;
  }
  return QSize(static_cast<int>(std::ceil(width)), sm::kChipHeight);
}

void SearchChip::paintEvent(QPaintEvent*) {
  const AppThemeData& theme = theme_.theme();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(theme.scheme.surfaceContainerHighest);
  painter.drawRoundedRect(QRectF(rect()), sm::kChipRadius, sm::kChipRadius);
  double x = sm::kChipPaddingX;
  if (glyph_) {
    paintSearchGlyph(painter, *glyph_,
                     QRectF(x, (height() - sm::kChipGlyph) / 2.0, sm::kChipGlyph, sm::kChipGlyph),
                     theme.colors.textSecondary);
    x += sm::kChipGlyph + sm::kChipGap;
  }
  if (rank_) {
    const QFont font = theme.font(sm::kRankTextSize, 700);
    painter.setFont(font);
    painter.setPen(*rank_ <= sm::kRankHighlighted ? QColor::fromRgba(browse_colors::kHeatOrange)
                                                  : theme.colors.textHint);
    const double width = QFontMetricsF(font).horizontalAdvance(leadText());
    painter.drawText(QRectF(x, 0, width, height()), Qt::AlignVCenter | Qt::AlignLeft, leadText());
    x += width + sm::kChipGap;
  }
  painter.setFont(theme.font(sm::kChipTextSize, 500));
  painter.setPen(theme.colors.textPrimary);
  painter.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

}  // namespace vorn
