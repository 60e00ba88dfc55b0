#include "app/features/search/search_chip.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

#include "app/theme/browse_colors.h"
#include "app/theme/search_metrics.h"
#include "app/theme/text_metrics.h"
#include "app/theme/theme_controller.h"
#include "app/ui/clamped_label.h"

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
  // A keyword from the service or the user asks for no more than a long title would.
  double width = 2 * sm::kChipPaddingX +
                 naturalTextWidth(text(), QFontMetrics(theme.font(sm::kChipTextSize, 500)),
                                  metrics::kTextPreferredWidthMax);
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
  const QFont font = theme.font(sm::kChipTextSize, 500);
  painter.setFont(font);
  painter.setPen(theme.colors.textPrimary);
  const int room = static_cast<int>(width() - x - sm::kChipPaddingX + 1);
  painter.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft,
                   elideToWidth(text(), QFontMetrics(font), room));
}

}  // namespace vorn
