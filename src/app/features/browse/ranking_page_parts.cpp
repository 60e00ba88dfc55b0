#include "app/features/browse/ranking_page_parts.h"

#include <QEnterEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "app/services/cache/network_image_cache.h"
#include "app/theme/app_icons.h"
#include "app/theme/browse_colors.h"
#include "app/theme/browse_metrics.h"
#include "app/theme/theme_controller.h"
#include "app/utils/image_url.h"
#include "app/ui/browse_glyphs.h"
#include "app/ui/laid_out_network_image.h"

namespace vorn {

namespace bm = metrics::browse;
namespace bc = browse_colors;

namespace {

using browse_colors::rgba;
using browse_colors::withOpacity;
// The inset of the poster and texts from the row's top and bottom.
constexpr double kRankRowPosterPad = 12;

// The tile colour: the scheme's highest surface container.
QColor tileColor(const AppThemeData& theme) { return theme.scheme.surfaceContainerHighest; }

}  // namespace

// ---- board button ----

RankingBoardButton::RankingBoardButton(const QString& label, int glyph,
                                       const ThemeController& theme, QWidget* parent)
    : QAbstractButton(parent), glyph_(glyph), theme_(theme) {
  setText(label);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::NoFocus);
}

void RankingBoardButton::setSelected(bool selected) {
  selected_ = selected;
  update();
}

QSize RankingBoardButton::sizeHint() const {
  const QFontMetrics metrics(theme_.theme().font(14, 700));
  return QSize(metrics.horizontalAdvance(text()) + 48, 38);
}

void RankingBoardButton::paintEvent(QPaintEvent*) {
  const AppThemeData& theme = theme_.theme();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
  QColor ink = withOpacity(Qt::white, 0.72);
  if (selected_) {
    QLinearGradient fill(box.topLeft(), box.bottomRight());
    fill.setColorAt(0, rgba(bc::kBlue));
    fill.setColorAt(1, rgba(bc::kAccent));
    painter.setPen(QPen(rgba(bc::kAccent, 0.35), 2));
    painter.setBrush(fill);
    painter.drawRoundedRect(box, 10, 10);
    ink = Qt::white;
  } else if (hovered_) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(Qt::white, 0.08));
    painter.drawRoundedRect(box, 10, 10);
    ink = withOpacity(Qt::white, 0.95);
  }
  paintBrowseGlyph(painter, static_cast<BrowseGlyph>(glyph_),
                   QRectF(box.left() + 12, box.center().y() - 8, 16, 16), ink);
  painter.setFont(theme.font(14, selected_ ? 700 : 500));
  painter.setPen(ink);
  painter.drawText(box.adjusted(32, 0, -10, 0), Qt::AlignLeft | Qt::AlignVCenter, text());
}

void RankingBoardButton::enterEvent(QEnterEvent* event) {
  hovered_ = true;
  update();
  QAbstractButton::enterEvent(event);
}

void RankingBoardButton::leaveEvent(QEvent* event) {
  hovered_ = false;
  update();
  QAbstractButton::leaveEvent(event);
}

// ---- category chip ----

RankingCategoryChip::RankingCategoryChip(const QString& label, qint64 id,
                                         const ThemeController& theme, QWidget* parent)
    : QAbstractButton(parent), id_(id), theme_(theme) {
  setText(label);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::NoFocus);
}

void RankingCategoryChip::setSelected(bool selected) {
  selected_ = selected;
  update();
}

QSize RankingCategoryChip::sizeHint() const {
  const QFontMetrics metrics(theme_.theme().font(bm::kCategoryChipTextSize, 700));
  return QSize(metrics.horizontalAdvance(text()) + 2 * bm::kCategoryChipPaddingX,
               bm::kCategoryChipHeight);
}

void RankingCategoryChip::paintEvent(QPaintEvent*) {
  const AppThemeData& theme = theme_.theme();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  const double radius = box.height() / 2;
  QColor ink = theme.colors.textSecondary;
  if (selected_) {
    painter.setPen(QPen(rgba(bc::kBlue, 0.7), 1));
    painter.setBrush(rgba(bc::kBlue, 0.16));
    ink = theme.dark ? rgba(bc::kSelectedChipText) : theme.scheme.primary;
  } else if (hovered_) {
    painter.setPen(QPen(theme.colors.borderColor, 1));
    painter.setBrush(tileColor(theme));
    ink = theme.colors.textPrimary;
  } else {
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::NoBrush);
  }
  painter.drawRoundedRect(box, radius, radius);
  painter.setFont(theme.font(bm::kCategoryChipTextSize, selected_ ? 700 : 500));
  painter.setPen(ink);
  painter.drawText(box, Qt::AlignCenter, text());
}

void RankingCategoryChip::enterEvent(QEnterEvent* event) {
  hovered_ = true;
  update();
  QAbstractButton::enterEvent(event);
}

void RankingCategoryChip::leaveEvent(QEvent* event) {
  hovered_ = false;
  update();
  QAbstractButton::leaveEvent(event);
}

// ---- row ----

RankingRow::RankingRow(RankingPage::Row row, std::function<void()> onTap,
                       const ThemeController& theme, NetworkImageCache& images, QWidget* parent)
    : QWidget(parent), row_(std::move(row)), onTap_(std::move(onTap)), theme_(theme) {
  setObjectName(QStringLiteral("rankingRow"));
  setAttribute(Qt::WA_Hover);
  if (onTap_) setCursor(Qt::PointingHandCursor);
  const QString url = normalizeImageUrl(row_.image);
  if (url.isEmpty()) {
    posterFailed_ = true;
  } else {
    auto* picture = new LaidOutNetworkImage(
        *this, images, [this] { return posterBoxSize(); },
        [this](QImage image) {
          poster_ = std::move(image);
          update();
        },
        [this] {
          posterFailed_ = true;
          update();
        });
    picture->setUrl(url);
  }
}

bool RankingRow::isCompact() const { return width() < bm::kRankRowCompactWidth; }

QSizeF RankingRow::posterBoxSize() const {
  const bool compact = isCompact();
  const double height = compact ? bm::kRankRowCompactHeight : bm::kRankRowHeight;
  return QSizeF(compact ? bm::kRankPosterCompactWidth : bm::kRankPosterWidth,
                std::max(0.0, height - 1.0 - 2 * kRankRowPosterPad));
}

QColor RankingRow::rankColor() const {
  switch (row_.rank) {
    case 1: return rgba(bc::kRankGold);
    case 2: return rgba(bc::kRankSilver);
    case 3: return rgba(bc::kRankBronze);
    default: return theme_.theme().colors.textHint;
  }
}

// The rank's number and icon: on the light theme's white rows the first three
// take deeper shades of their colours.
QColor RankingRow::rankInk() const {
  if (theme_.theme().dark) return rankColor();
  switch (row_.rank) {
    case 1: return rgba(bc::kRankGoldOnLight);
    case 2: return rgba(bc::kRankSilverOnLight);
    case 3: return rgba(bc::kRankBronzeOnLight);
    default: return rankColor();
  }
}

void RankingRow::paintEvent(QPaintEvent*) {
  const AppThemeData& theme = theme_.theme();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const bool compact = isCompact();
  const double height = compact ? bm::kRankRowCompactHeight : bm::kRankRowHeight;
  QRectF box(0.5, 0.5, width() - 1.0, height - 1.0);
  if (hovered_) {
    // Grows a little under the pointer, over a soft shadow.
    const double dx = box.width() * (bm::kRankHoverScale - 1) / 2;
    const double dy = box.height() * (bm::kRankHoverScale - 1) / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(Qt::black, theme.dark ? 0.35 : 0.12));
    painter.drawRoundedRect(box.translated(0, 3), 16, 16);
    box.adjust(-dx + 0.5, -dy + 0.5, dx - 0.5, dy - 0.5);
  }
  const bool top = row_.rank >= 1 && row_.rank <= 3;
  const QColor surface = theme.scheme.surface;
  if (top) {
    QLinearGradient fill(box.topLeft(), box.topRight());
    fill.setColorAt(0, withOpacity(rankColor(), hovered_ ? 0.13 : 0.09));
    fill.setColorAt(0.22, surface);
    fill.setColorAt(1, surface);
    painter.setBrush(fill);
    painter.setPen(QPen(withOpacity(rankColor(), hovered_ ? 0.42 : 0.2), 1));
  } else {
    const QColor hover = theme.dark ? rgba(bc::kHoverRowDark) : rgba(bc::kHoverRowLight);
    painter.setBrush(hovered_ ? hover : surface);
    painter.setPen(QPen(hovered_ ? rgba(bc::kBlue, 0.36) : withOpacity(theme.colors.borderColor, 0.82), 1));
  }
  painter.drawRoundedRect(box, 16, 16);
  if (top) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(rankColor());
    painter.drawRoundedRect(QRectF(box.left(), box.top() + 22, 3, box.height() - 44), 1.5, 1.5);
  }

  const double rankWidth = compact ? bm::kRankColumnCompactWidth : bm::kRankColumnWidth;
  const double posterWidth = compact ? bm::kRankPosterCompactWidth : bm::kRankPosterWidth;
  const double pad = kRankRowPosterPad;
  QRectF rank(box.left() + 8, box.top(), rankWidth, box.height());
  QRectF poster(rank.right() + 4, box.top() + pad, posterWidth, box.height() - 2 * pad);
  const double heatWidth = compact ? 0 : bm::kHeatPanelWidth;
  QRectF info(poster.right() + 16, box.top() + pad,
              box.right() - pad - heatWidth - (compact ? 0 : 12) - poster.right() - 16,
              box.height() - 2 * pad);
  paintRankColumn(painter, rank);
  paintPoster(painter, poster);
  paintInformation(painter, info);
  if (!compact) {
    paintHeatPanel(painter, QRectF(box.right() - pad - heatWidth, box.top() + pad + 14, heatWidth,
                                   box.height() - 2 * pad - 28));
  }
}

void RankingRow::paintRankColumn(QPainter& painter, const QRectF& box) const {
  const AppThemeData& theme = theme_.theme();
  const QColor colour = rankInk();
  const bool top = row_.rank >= 1 && row_.rank <= 3;
  double y = box.center().y() - (top ? 44 : 28);
  if (top) {
    const QRectF icon(box.center().x() - 11, y, 22, 22);
    if (row_.rank == 1) AppIcons::paint(painter, AppIcon::trophy, icon, colour);
    else paintBrowseGlyph(painter, BrowseGlyph::medal, icon, colour);
    y += 26;
  }
  painter.setFont(theme.font(22, 800));
  painter.setPen(colour);
  painter.drawText(QRectF(box.left(), y, box.width(), 30), Qt::AlignCenter,
                   QStringLiteral("%1").arg(row_.rank, 2, 10, QLatin1Char('0')));
  y += 34;
  const QFont small = theme.font(11, 700);
  painter.setFont(small);
  if (row_.isNew) {
    const QRectF badge(box.center().x() - 17, y, 34, 16);
    QLinearGradient fill(badge.topLeft(), badge.topRight());
    fill.setColorAt(0, rgba(bc::kBlue));
    fill.setColorAt(1, rgba(bc::kAccent));
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(badge, 5, 5);
    painter.setPen(Qt::white);
    painter.drawText(badge, Qt::AlignCenter, QStringLiteral("NEW"));
    return;
  }
  QColor ink = theme.colors.textHint;
  BrowseGlyph glyph = BrowseGlyph::dash;
  QString text = QStringLiteral("平");
  if (row_.rankChange > 0) {
    ink = rgba(bc::kPageRise);
    glyph = BrowseGlyph::triangleUp;
    text = QString::number(row_.rankChange);
  } else if (row_.rankChange < 0) {
    ink = rgba(bc::kPageFall);
    glyph = BrowseGlyph::triangleDown;
    text = QString::number(-row_.rankChange);
  }
  const double textWidth = QFontMetrics(small).horizontalAdvance(text);
  const double x = box.center().x() - (12 + textWidth) / 2;
  paintBrowseGlyph(painter, glyph, QRectF(x, y + 2, 12, 12), ink);
  painter.setPen(ink);
  painter.drawText(QRectF(x + 12, y, textWidth + 2, 16), Qt::AlignLeft | Qt::AlignVCenter, text);
}

void RankingRow::paintPoster(QPainter& painter, const QRectF& box) const {
  const AppThemeData& theme = theme_.theme();
  QPainterPath clip;
  clip.addRoundedRect(box, 10, 10);
  painter.save();
  painter.setClipPath(clip);
  if (poster_.isNull()) {
    painter.fillRect(box, tileColor(theme));
    AppIcons::paint(painter, AppIcon::film,
                    QRectF(box.center().x() - 16, box.center().y() - 16, 32, 32),
                    theme.colors.textHint);
  } else {
    paintCoverImage(painter, cover_, poster_, box);
  }
  painter.restore();
}

void RankingRow::paintInformation(QPainter& painter, const QRectF& box) const {
  const AppThemeData& theme = theme_.theme();
  const bool compact = isCompact();
  const QFont titleFont = theme.font(compact ? 16 : 18, 700);
  const QFont metaFont = theme.font(13, 400);
  const QFont tagFont = theme.font(12, 500);
  const QString meta = RankingPage::metaLine(row_.year, row_.area);
  QStringList tags = RankingPage::genreTags(row_.genres);
  if (compact && tags.size() > 2) tags = tags.mid(0, 2);
  const bool blurb = !compact && !row_.blurb.isEmpty();
  const double titleHeight = QFontMetrics(titleFont).height() + 2;
  const double metaHeight = meta.isEmpty() ? 0 : QFontMetrics(metaFont).height() + 6;
  const double tagHeight = tags.isEmpty() ? 0 : 24 + 6;
  const double blurbHeight = blurb ? QFontMetrics(metaFont).height() + 6 : 0;
  double y = box.center().y() - (titleHeight + metaHeight + tagHeight + blurbHeight) / 2;

  double titleRoom = box.width();
  QString heatText;
  if (compact && row_.heat > 0) {
    heatText = RankingPage::formatHeat(row_.heat);
    titleRoom -= QFontMetrics(metaFont).horizontalAdvance(heatText) + 24;
  }
  painter.setFont(titleFont);
  painter.setPen(theme.colors.textPrimary);
  const QString title =
      QFontMetrics(titleFont).elidedText(row_.title, Qt::ElideRight, static_cast<int>(titleRoom));
  painter.drawText(QRectF(box.left(), y, titleRoom, titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                   title);
  if (!heatText.isEmpty()) {
    const double x = box.left() + QFontMetrics(titleFont).horizontalAdvance(title) + 8;
    const QColor orange = rgba(bc::kHeatOrange);
    paintBrowseGlyph(painter, BrowseGlyph::flame, QRectF(x, y + titleHeight / 2 - 7, 14, 14), orange);
    painter.setFont(metaFont);
    painter.setPen(orange);
    painter.drawText(QRectF(x + 16, y, 80, titleHeight), Qt::AlignLeft | Qt::AlignVCenter, heatText);
  }
  y += titleHeight;
  if (!meta.isEmpty()) {
    painter.setFont(metaFont);
    painter.setPen(theme.colors.textSecondary);
    painter.drawText(QRectF(box.left(), y + 6, box.width(), metaHeight - 6),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(metaFont).elidedText(meta, Qt::ElideRight, static_cast<int>(box.width())));
    y += metaHeight;
  }
  if (!tags.isEmpty()) {
    painter.setFont(tagFont);
    double x = box.left();
    for (const QString& tag : tags) {
      const double w = QFontMetrics(tagFont).horizontalAdvance(tag) + 16;
      if (x + w > box.right()) break;
      const QRectF chip(x, y + 6, w, 24);
      painter.setPen(Qt::NoPen);
      painter.setBrush(tileColor(theme));
      painter.drawRoundedRect(chip, 7, 7);
      painter.setPen(theme.colors.textSecondary);
      painter.drawText(chip, Qt::AlignCenter, tag);
      x += w + 6;
    }
    y += tagHeight;
  }
  if (blurb) {
    painter.setFont(metaFont);
    painter.setPen(theme.colors.textHint);
    painter.drawText(QRectF(box.left(), y + 6, box.width(), blurbHeight - 6),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(metaFont).elidedText(row_.blurb, Qt::ElideRight,
                                                       static_cast<int>(box.width())));
  }
}

void RankingRow::paintHeatPanel(QPainter& painter, const QRectF& box) const {
  const AppThemeData& theme = theme_.theme();
  const QColor orange = rgba(bc::kHeatOrange);
  painter.setPen(QPen(withOpacity(orange, 0.22), 1));
  painter.setBrush(withOpacity(orange, 0.08));
  painter.drawRoundedRect(box, 12, 12);
  const QFont label = theme.font(12, 500);
  painter.setFont(label);
  const double labelWidth = QFontMetrics(label).horizontalAdvance(QStringLiteral("热度")) + 18;
  const double x = box.center().x() - labelWidth / 2;
  const double y = box.center().y() - 22;
  paintBrowseGlyph(painter, BrowseGlyph::flame, QRectF(x, y + 2, 14, 14), orange);
  painter.setPen(theme.colors.textSecondary);
  painter.drawText(QRectF(x + 18, y, labelWidth, 18), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("热度"));
  painter.setFont(theme.font(20, 800));
  painter.setPen(rgba(bc::kHeatText));
  painter.drawText(QRectF(box.left(), y + 20, box.width(), 28), Qt::AlignCenter,
                   row_.heat > 0 ? RankingPage::formatHeat(row_.heat) : QStringLiteral("--"));
}

void RankingRow::enterEvent(QEnterEvent* event) {
  hovered_ = true;
  update();
  QWidget::enterEvent(event);
}

void RankingRow::leaveEvent(QEvent* event) {
  hovered_ = false;
  update();
  QWidget::leaveEvent(event);
}

void RankingRow::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && onTap_ && rect().contains(event->position().toPoint())) {
    onTap_();
    return;
  }
  QWidget::mouseReleaseEvent(event);
}

}  // namespace vorn
