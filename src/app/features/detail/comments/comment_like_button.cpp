#include "app/features/detail/comments/comment_like_button.h"

#include <QPainter>
#include <QPainterPath>

#include "app/theme/app_theme.h"
#include "app/theme/theme_controller.h"
#include "app/theme/themed_widget.h"

namespace vorn {

namespace {
constexpr int kLikeGlyphSize = 14;
}  // namespace

CommentLikeButton::CommentLikeButton(qint64 count, bool liked, const ThemeController& theme,
                                     QWidget* parent)
    : QAbstractButton(parent), liked_(liked), theme_(theme) {
  setText(QString::number(count));
  setCursor(Qt::PointingHandCursor);
  setThemedFont(this, theme, 12);
}

QSize CommentLikeButton::sizeHint() const {
  return {kLikeGlyphSize + 6 + fontMetrics().horizontalAdvance(text()) + 4, 22};
}

void CommentLikeButton::paintThumb(QPainter& painter, const QRectF& box, const QColor& color,
                                   bool filled) {
  const double w = box.width();
  const double h = box.height();
  QPainterPath hand;
  // The cuff on the left, then the hand with the raised thumb.
  hand.addRect(QRectF(box.left(), box.top() + h * 0.42, w * 0.2, h * 0.55));
  QPainterPath palm;
  palm.moveTo(box.left() + w * 0.3, box.top() + h * 0.42);
  palm.lineTo(box.left() + w * 0.52, box.top() + h * 0.05);
  palm.quadTo(box.left() + w * 0.66, box.top() + h * 0.05, box.left() + w * 0.62,
              box.top() + h * 0.36);
  palm.lineTo(box.left() + w * 0.92, box.top() + h * 0.36);
  palm.quadTo(box.right(), box.top() + h * 0.4, box.left() + w * 0.96, box.top() + h * 0.5);
  palm.lineTo(box.left() + w * 0.85, box.bottom() - h * 0.03);
  palm.lineTo(box.left() + w * 0.3, box.bottom() - h * 0.03);
  palm.closeSubpath();
  hand.addPath(palm);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  if (filled) {
    painter.fillPath(hand, color);
  } else {
    painter.setPen(QPen(color, 1.4));
    painter.drawPath(hand);
  }
  painter.restore();
}

void CommentLikeButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const AppThemeData& theme = theme_.theme();
  const QColor color = liked_ ? QColor::fromRgba(AppTheme::kAccentViolet) : theme.colors.textSecondary;
  const QRectF glyph(0, (height() - kLikeGlyphSize) / 2.0, kLikeGlyphSize, kLikeGlyphSize);
  paintThumb(painter, glyph, color, liked_);
  painter.setPen(color);
  painter.setFont(font());
  painter.drawText(QRectF(kLikeGlyphSize + 6, 0, width() - kLikeGlyphSize - 6, height()),
                   Qt::AlignVCenter | Qt::AlignLeft, text());
}

}  // namespace vorn
