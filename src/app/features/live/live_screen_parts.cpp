#include "app/features/live/live_screen_parts.h"

#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QtMath>
#include <algorithm>

#include "app/theme/live_colors.h"
#include "app/theme/live_metrics.h"
#include "app/theme/theme_controller.h"
#include "app/ui/clamped_label.h"

namespace vorn {

namespace lm = metrics::live;

namespace {

QColor liveAccentWithAlpha(double alpha) {
  QColor colour = QColor::fromRgba(live_colors::kAccent);
  colour.setAlphaF(alpha);
  return colour;
}

void paintLiveChevron(QPainter& painter, const QRectF& rect, const QColor& color) {
  QPainterPath path;
  path.moveTo(rect.left() + rect.width() * 0.38, rect.top() + rect.height() * 0.25);
  path.lineTo(rect.left() + rect.width() * 0.63, rect.center().y());
  path.lineTo(rect.left() + rect.width() * 0.38, rect.top() + rect.height() * 0.75);
  painter.setPen(QPen(color, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(path);
}

void paintLiveFilledPlay(QPainter& painter, const QRectF& rect, const QColor& color) {
  QPainterPath path;
  path.moveTo(rect.left() + rect.width() * 0.3, rect.top() + rect.height() * 0.2);
  path.lineTo(rect.left() + rect.width() * 0.82, rect.center().y());
  path.lineTo(rect.left() + rect.width() * 0.3, rect.top() + rect.height() * 0.8);
  path.closeSubpath();
  painter.setPen(Qt::NoPen);
  painter.setBrush(color);
  painter.drawPath(path);
}

}  // namespace

void paintLiveStar(QPainter& painter, const QRectF& rect, const QColor& color, bool filled) {
  QPolygonF star;
  const QPointF centre = rect.center();
  const double outer = std::min(rect.width(), rect.height()) * 0.46;
  const double inner = outer * 0.45;
  for (int point = 0; point < 10; ++point) {
    const double radius = point % 2 == 0 ? outer : inner;
    const double angle = -M_PI / 2 + point * M_PI / 5;
    star << QPointF(centre.x() + radius * std::cos(angle), centre.y() + radius * std::sin(angle));
  }
  painter.setPen(QPen(color, filled ? 1.0 : 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.setBrush(filled ? QBrush(color) : QBrush(Qt::NoBrush));
  painter.drawPolygon(star);
}

// ---- group column ----

LiveGroupItem::LiveGroupItem(Glyph glyph, const QString& name, const ThemeController& theme,
                             QWidget* parent)
    : QAbstractButton(parent), glyph_(glyph), theme_(theme) {
  setText(name);
  setCursor(Qt::PointingHandCursor);
  // A tap leaves the keyboard with the player ("[" and "]").
  setFocusPolicy(Qt::NoFocus);
  setFixedHeight(lm::kGroupItemHeight);
}

void LiveGroupItem::setSelected(bool selected) {
  if (selected_ == selected) return;
  selected_ = selected;
  update();
}

void LiveGroupItem::setIconAccent(bool accent) {
  if (iconAccent_ == accent) return;
  iconAccent_ = accent;
  update();
}

QSize LiveGroupItem::sizeHint() const { return {lm::kGroupColumnWidth, lm::kGroupItemHeight}; }

void LiveGroupItem::paintEvent(QPaintEvent*) {
  const AppThemeData& data = theme_.theme();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF area = rect();
  if (selected_) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(liveAccentWithAlpha(live_colors::kGroupHighlightAlpha));
    painter.drawRoundedRect(area, lm::kGroupItemRadius, lm::kGroupItemRadius);
  }
  const QColor accent = QColor::fromRgba(live_colors::kAccent);
  const QColor iconColour = selected_ || iconAccent_ ? accent : data.colors.textHint;
  const QRectF icon(lm::kGroupItemPadding, (height() - lm::kGroupItemIcon) / 2.0,
                    lm::kGroupItemIcon, lm::kGroupItemIcon);
  switch (glyph_) {
    case Glyph::star:
      paintLiveStar(painter, icon, iconColour, iconAccent_);
      break;
    case Glyph::history:
      AppIcons::paint(painter, AppIcon::history, icon, iconColour);
      break;
    case Glyph::group:
      AppIcons::paint(painter, AppIcon::liveTv, icon, iconColour);
      break;
  }
  const double textLeft = icon.right() + lm::kGroupItemPadding;
  const double textRight =
      width() - lm::kGroupItemPadding - (selected_ ? lm::kChevron + lm::kChevronGap : 0);
  const QRectF textArea(textLeft, 0, std::max(0.0, textRight - textLeft), height());
  painter.setFont(data.font(lm::kGroupTextSize, selected_ ? 600 : 400));
  painter.setPen(selected_ ? data.colors.textPrimary : data.colors.textSecondary);
  const QString shown =
      elideToWidth(text(), painter.fontMetrics(), static_cast<int>(textArea.width()));
  painter.drawText(textArea, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, shown);
  if (selected_) {
    paintLiveChevron(painter,
                     QRectF(width() - lm::kGroupItemPadding - lm::kChevron,
                            (height() - lm::kChevron) / 2.0, lm::kChevron, lm::kChevron),
                     accent);
  }
}

// ---- channel tiles ----

LiveChannelTile::LiveChannelTile(const QString& name, const ThemeController& theme, QWidget* parent)
    : QAbstractButton(parent), theme_(theme) {
  setText(name);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::NoFocus);
}

void LiveChannelTile::setHighlighted(bool highlighted) {
  if (highlighted_ == highlighted) return;
  highlighted_ = highlighted;
  update();
}

void LiveChannelTile::paintEvent(QPaintEvent*) {
  const AppThemeData& data = theme_.theme();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF area = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  painter.setPen(
      QPen(highlighted_ ? QColor::fromRgba(live_colors::kAccent) : data.colors.borderColor,
           lm::kTileBorder));
  painter.setBrush(highlighted_ ? liveAccentWithAlpha(live_colors::kTileHighlightAlpha)
                                : data.colors.surfaceVariant);
  painter.drawRoundedRect(area, lm::kTileRadius, lm::kTileRadius);
  const QRectF icon(lm::kTilePadding, (height() - lm::kTileIcon) / 2.0, lm::kTileIcon, lm::kTileIcon);
  if (highlighted_) {
    paintLiveFilledPlay(painter, icon, QColor::fromRgba(live_colors::kAccent));
  } else {
    AppIcons::paint(painter, AppIcon::play, icon, data.colors.textHint);
  }
  const double textLeft = icon.right() + lm::kTileIconGap;
  const QRectF textArea(textLeft, 0, std::max(0.0, width() - lm::kTilePadding - textLeft), height());
  painter.setFont(data.font(lm::kTileTextSize, highlighted_ ? 600 : 400));
  painter.setPen(highlighted_ ? data.colors.textPrimary : data.colors.textSecondary);
  const QString shown =
      elideToWidth(text(), painter.fontMetrics(), static_cast<int>(textArea.width()));
  painter.drawText(textArea, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, shown);
}

// ---- star and badge ----

LiveStarButton::LiveStarButton(const ThemeController& theme, QWidget* parent)
    : QAbstractButton(parent), theme_(theme) {
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::NoFocus);
  setFixedSize(lm::kStarButton, lm::kStarButton);
  setToolTip(QStringLiteral("收藏频道"));
}

void LiveStarButton::setFavorite(bool favorite) {
  favorite_ = favorite;
  setToolTip(favorite ? QStringLiteral("取消收藏") : QStringLiteral("收藏频道"));
  update();
}

QSize LiveStarButton::sizeHint() const { return {lm::kStarButton, lm::kStarButton}; }

void LiveStarButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF icon((width() - lm::kStarIcon) / 2.0, (height() - lm::kStarIcon) / 2.0,
                    lm::kStarIcon, lm::kStarIcon);
  paintLiveStar(painter, icon,
                favorite_ ? QColor::fromRgba(live_colors::kFavoriteStar) : theme_.theme().colors.textHint,
                favorite_);
}

LiveBadge::LiveBadge(const ThemeController& theme, QWidget* parent)
    : QWidget(parent), theme_(theme) {
  setFixedSize(sizeHint());
}

QSize LiveBadge::sizeHint() const { return {lm::kBadgeWidth, lm::kBadgeHeight}; }

void LiveBadge::paintEvent(QPaintEvent*) {
  const AppThemeData& data = theme_.theme();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QColor fill = QColor::fromRgba(live_colors::kLiveDot);
  fill.setAlphaF(live_colors::kLiveBadgeAlpha);
  painter.setPen(Qt::NoPen);
  painter.setBrush(fill);
  painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
  painter.setBrush(QColor::fromRgba(live_colors::kLiveDot));
  const double dotTop = (height() - lm::kBadgeDot) / 2.0;
  painter.drawEllipse(QRectF(lm::kBadgePaddingX, dotTop, lm::kBadgeDot, lm::kBadgeDot));
  painter.setPen(QColor::fromRgba(live_colors::kLiveDot));
  painter.setFont(data.font(lm::kBadgeTextSize, 700));
  const double textLeft = lm::kBadgePaddingX + lm::kBadgeDot + lm::kBadgeDotGap;
  painter.drawText(QRectF(textLeft, 0, width() - textLeft - lm::kBadgePaddingX / 2.0, height()),
                   Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("LIVE"));
}

// ---- lazy grid ----

LiveChannelGrid::LiveChannelGrid(BuildTile buildTile, QWidget* parent)
    : QWidget(parent), buildTile_(std::move(buildTile)) {}

void LiveChannelGrid::setItems(Json entries) {
  for (auto& [index, tile] : tiles_) {
    // A tile's own click may have led here: it goes once that is done, and
    // meanwhile nobody finds it by its name.
    tile->hide();
    tile->setObjectName(QString());
    tile->deleteLater();
  }
  tiles_.clear();
  items_ = entries.is_array() ? std::move(entries) : Json::array();
  relayout();
}

void LiveChannelGrid::showRange(int top, int height) {
  viewTop_ = top;
  viewHeight_ = height;
  relayout();
}

LiveChannelTile* LiveChannelGrid::tile(int index) const {
  const auto found = tiles_.find(index);
  return found == tiles_.end() ? nullptr : found->second;
}

int LiveChannelGrid::rowTop(int index) const {
  return (index / std::max(1, columns_)) * (lm::kTileHeight + lm::kTileGap);
}

QSize LiveChannelGrid::sizeHint() const {
  const int rows = (count() + columns_ - 1) / std::max(1, columns_);
  return {lm::kTileMaxWidth, std::max(0, rows * (lm::kTileHeight + lm::kTileGap) - lm::kTileGap)};
}

void LiveChannelGrid::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (event->oldSize().width() != event->size().width()) relayout();
}

void LiveChannelGrid::relayout() {
  // As many columns as fit tiles of at most kTileMaxWidth, sharing the width.
  const int available = std::max(1, width());
  columns_ = std::max(1, (available + lm::kTileMaxWidth + lm::kTileGap - 1) /
                             (lm::kTileMaxWidth + lm::kTileGap));
  const int tileWidth =
      std::max(1, (available - (columns_ - 1) * lm::kTileGap) / columns_);
  const int pitchY = lm::kTileHeight + lm::kTileGap;
  setMinimumHeight(sizeHint().height());
  const int count = this->count();
  if (count == 0) return;
  const int firstRow = std::max(0, viewTop_ / pitchY - 1);
  const int lastRow = (viewTop_ + std::max(viewHeight_, pitchY)) / pitchY + 1;
  const int first = firstRow * columns_;
  const int last = std::min(count - 1, (lastRow + 1) * columns_ - 1);
  for (int index = first; index <= last; ++index) {
    LiveChannelTile*& tile = tiles_[index];
    if (tile == nullptr) {
      tile = buildTile_(items_[static_cast<std::size_t>(index)], index, this);
      tile->show();
    }
  }
  for (auto& [index, tile] : tiles_) {
    const int row = index / columns_;
    const int column = index % columns_;
    tile->setGeometry(column * (tileWidth + lm::kTileGap), row * pitchY, tileWidth, lm::kTileHeight);
  }
}

}  // namespace vorn
