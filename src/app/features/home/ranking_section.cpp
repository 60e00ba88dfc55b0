#include "app/features/home/ranking_section.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "app/controllers/navigation_controller.h"
#include "app/services/cache/network_image_cache.h"
#include "app/theme/app_icons.h"
#include "app/theme/browse_colors.h"
#include "app/theme/browse_metrics.h"
#include "app/theme/theme_controller.h"
#include "app/utils/image_url.h"
#include "app/utils/json_text.h"
#include "app/ui/browse_glyphs.h"
#include "app/features/home/lazy_row.h"
#include "app/ui/laid_out_network_image.h"
#include "app/ui/cover_pixmap.h"
#include "app/features/home/section_accent.h"
#include "app/theme/themed_widget.h"
#include "app/ui/plain_text_label.h"

namespace vorn {

namespace bm = metrics::browse;

namespace {

constexpr std::pair<const char*, const char*> kPeriods[] = {
    {"day", "日榜"}, {"week", "周榜"}, {"month", "月榜"}};

QColor withAlpha(QRgb rgb, double alpha) {
  QColor color = QColor::fromRgba(rgb);
  color.setAlphaF(alpha);
  return color;
}

QColor withAlpha(QColor color, double alpha) {
  color.setAlphaF(alpha);
  return color;
}

// A period tab, a category chip or the "查看全部" link.
class StripPill : public QAbstractButton {
 public:
  enum class Kind { tab, chip, link };

  StripPill(Kind kind, const QString& text, bool selected, const ThemeController& theme,
            QWidget* parent)
      : QAbstractButton(parent), kind_(kind), selected_(selected), theme_(theme) {
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
  }

  bool isSelected() const { return selected_; }
  void setSelected(bool selected) {
    if (selected == selected_) return;
    selected_ = selected;
    update();
  }

  QSize sizeHint() const override {
    const QFontMetrics metrics(textFont());
    const int extra = kind_ == Kind::link ? 18 : 0;
    return QSize(metrics.horizontalAdvance(text()) + 28 + extra, kind_ == Kind::chip ? 32 : 30);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const AppThemeData& theme = theme_.theme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = box.height() / 2;
    QColor fill = Qt::transparent;
    QColor ink = theme.colors.textHint;
    QPen border(Qt::NoPen);
    switch (kind_) {
      case Kind::tab:
        if (selected_) {
          fill = withAlpha(browse_colors::kAccent, 0.15);
          ink = QColor::fromRgba(browse_colors::kAccent);
        }
        break;
      case Kind::chip:
        fill = selected_ ? QColor::fromRgba(browse_colors::kAccent) : theme.colors.surfaceVariant;
        ink = selected_ ? QColor(Qt::white) : theme.colors.textSecondary;
        break;
      case Kind::link:
        fill = theme.colors.surfaceVariant;
        ink = theme.colors.textSecondary;
        border = QPen(theme.colors.borderColor, 1);
        break;
    }
    painter.setPen(border);
    painter.setBrush(fill);
    painter.drawRoundedRect(box, radius, radius);
    painter.setFont(textFont());
    painter.setPen(ink);
    QRectF textBox = box;
    if (kind_ == Kind::link) textBox.adjust(0, 0, -16, 0);
    painter.drawText(textBox, Qt::AlignCenter, text());
    if (kind_ == Kind::link) {
      paintBrowseGlyph(painter, BrowseGlyph::chevronRight,
                       QRectF(box.right() - 26, box.center().y() - 7, 14, 14), ink);
    }
  }

 private:
  QFont textFont() const {
    const bool strong = selected_ && kind_ != Kind::link;
    return theme_.theme().font(kind_ == Kind::chip ? 13 : 14, strong ? 600 : 500);
  }

  Kind kind_;
  bool selected_;
  const ThemeController& theme_;
};

// One ranked card: poster with rank, trend and remarks, then title and meta.
class StripCard : public QWidget {
 public:
  StripCard(RankingSection::Card card, std::function<void()> onTap, const ThemeController& theme,
            NetworkImageCache& images, QWidget* parent)
      : QWidget(parent), card_(std::move(card)), onTap_(std::move(onTap)), theme_(theme) {
    setObjectName(QStringLiteral("rankingCard"));
    setCursor(Qt::PointingHandCursor);
    auto* picture = new LaidOutNetworkImage(
        *this, images, [this] { return posterRect().size(); },
        [this](QImage image) {
          poster_ = std::move(image);
          update();
        });
    picture->setUrl(normalizeImageUrl(card_.poster));
  }

  const RankingSection::Card& card() const { return card_; }
  bool hasMeta() const {
    return !card_.year.trimmed().isEmpty() || !card_.genres.trimmed().isEmpty() || card_.heat > 0;
  }
  // The poster's box: the card's width, above the title and meta lines.
  QRectF posterRect() const {
    const double textHeight =
        8 + bm::kStripTitleHeight + (hasMeta() ? bm::kStripMetaGap + bm::kStripMetaHeight : 0);
    return QRectF(0, 0, width(), std::max(0.0, height() - textHeight));
  }
  bool hasPoster() const { return !poster_.isNull(); }

 protected:
  void paintEvent(QPaintEvent*) override {
    const AppThemeData& theme = theme_.theme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF poster = posterRect();
    paintPoster(painter, poster, theme);
    paintRank(painter, poster);
    paintTrend(painter, poster, theme);
    if (!card_.remarks.trimmed().isEmpty()) paintRemarks(painter, poster, theme);

    double y = poster.bottom() + 8;
    const QFont titleFont = theme.font(14, 600);
    painter.setFont(titleFont);
    painter.setPen(theme.colors.textPrimary);
    painter.drawText(QRectF(0, y, width(), bm::kStripTitleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(titleFont).elidedText(card_.title, Qt::ElideRight, width()));
    y += bm::kStripTitleHeight + bm::kStripMetaGap;
    if (hasMeta()) paintMeta(painter, y, theme);
  }

  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
        onTap_) {
      onTap_();
    }
  }

 private:
  void paintPoster(QPainter& painter, const QRectF& box, const AppThemeData& theme) const {
    QPainterPath clip;
    clip.addRoundedRect(box, 10, 10);
    painter.save();
    painter.setClipPath(clip);
    if (poster_.isNull()) {
      painter.fillRect(box, theme.colors.surfaceVariant);
      AppIcons::paint(painter, AppIcon::film,
                      QRectF(box.center().x() - 20, box.center().y() - 20, 40, 40),
                      theme.colors.textHint);
    } else {
      paintCoverImage(painter, cover_, poster_, box);
    }
    painter.restore();
  }

  void paintRank(QPainter& painter, const QRectF& poster) const {
    QColor colour = card_.rank == 1   ? QColor::fromRgba(browse_colors::kStripRank1)
                    : card_.rank == 2 ? QColor::fromRgba(browse_colors::kStripRank2)
                    : card_.rank == 3 ? QColor::fromRgba(browse_colors::kStripRank3)
                                      : withAlpha(QColor(Qt::black), 0.6);
    const QRectF badge(poster.left(), poster.top(), bm::kStripRankBadgeWidth,
                       bm::kStripRankBadgeHeight);
    QPainterPath path;
    path.addRoundedRect(badge, 8, 8);
    painter.save();
    QPainterPath clip;
    clip.addRoundedRect(poster, 10, 10);
    painter.setClipPath(clip);
    painter.fillPath(path, colour);
    painter.fillRect(badge.adjusted(0, 0, -8, -8), colour);
    painter.restore();
    painter.setFont(theme_.theme().font(15, 700));
    painter.setPen(Qt::white);
    painter.drawText(badge, Qt::AlignCenter, QString::number(card_.rank));
  }

  void paintTrend(QPainter& painter, const QRectF& poster, const AppThemeData& theme) const {
    const QFont font = theme.font(11, card_.isNew ? 700 : 600);
    const QFontMetrics metrics(font);
    QString text;
    QColor ink;
    std::optional<BrowseGlyph> glyph;
    if (card_.isNew) {
      text = QStringLiteral("新榜");
      ink = Qt::white;
    } else if (card_.rankChange > 0) {
      text = QString::number(card_.rankChange);
      ink = QColor::fromRgba(browse_colors::kStripRise);
      glyph = BrowseGlyph::arrowUp;
    } else if (card_.rankChange < 0) {
      text = QString::number(-card_.rankChange);
      ink = QColor::fromRgba(browse_colors::kStripFall);
      glyph = BrowseGlyph::arrowDown;
    } else {
      text = QStringLiteral("持平");
      ink = theme.dark ? theme.colors.textSecondary
                       : QColor::fromRgba(browse_colors::kStripSteadyLight);
      glyph = BrowseGlyph::dash;
    }
    const double iconWidth = glyph ? 12 : 0;
    const double width = metrics.horizontalAdvance(text) + iconWidth + 12;
    const double height = metrics.height() + 4;
    const QRectF badge(poster.right() - bm::kStripTrendInset - width,
                       poster.top() + bm::kStripTrendInset, width, height);
    if (card_.isNew) {
      painter.setPen(Qt::NoPen);
      painter.setBrush(QColor::fromRgba(browse_colors::kAccent));
    } else if (theme.dark) {
      painter.setPen(Qt::NoPen);
      painter.setBrush(withAlpha(QColor(Qt::black), 0.72));
    } else {
      painter.setPen(QPen(theme.colors.borderColor, 1));
      painter.setBrush(withAlpha(QColor(Qt::white), 0.92));
    }
    painter.drawRoundedRect(badge, 6, 6);
    double x = badge.left() + 6;
    if (glyph) {
      paintBrowseGlyph(painter, *glyph, QRectF(x, badge.center().y() - 5, 10, 10), ink);
      x += iconWidth;
    }
    painter.setFont(font);
    painter.setPen(ink);
    painter.drawText(QRectF(x, badge.top(), badge.right() - x - 6, badge.height()),
                     Qt::AlignCenter, text);
  }

  void paintRemarks(QPainter& painter, const QRectF& poster, const AppThemeData& theme) const {
    const QFont font = theme.font(11, 500);
    const QFontMetrics metrics(font);
    const int maxText = std::min<int>(bm::kStripRemarksMaxWidth, static_cast<int>(poster.width())) - 12;
    const QString text = metrics.elidedText(card_.remarks, Qt::ElideRight, std::max(0, maxText));
    const double width = metrics.horizontalAdvance(text) + 12;
    const double height = metrics.height() + 4;
    const QRectF label(poster.right() - width, poster.bottom() - height, width, height);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withAlpha(browse_colors::kAccent, 0.9));
    painter.drawRoundedRect(label, 6, 6);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(label, Qt::AlignCenter, text);
  }

  void paintMeta(QPainter& painter, double y, const AppThemeData& theme) const {
    const QFont font = theme.font(11, 500);
    const QFontMetrics metrics(font);
    painter.setFont(font);
    double x = 0;
    const double h = bm::kStripMetaHeight;
    if (card_.heat > 0) {
      const QString text = RankingSection::formatHeat(card_.heat);
      const double w = metrics.horizontalAdvance(text) + 24;
      const QColor orange = QColor::fromRgba(browse_colors::kHeatOrange);
      painter.setPen(Qt::NoPen);
      painter.setBrush(withAlpha(orange, 0.2));
      painter.drawRoundedRect(QRectF(x, y, w, h), 5, 5);
      paintBrowseGlyph(painter, BrowseGlyph::flame, QRectF(x + 4, y + 4, 12, 12), orange);
      painter.setPen(orange);
      painter.drawText(QRectF(x + 18, y, w - 20, h), Qt::AlignLeft | Qt::AlignVCenter, text);
      x += w + bm::kStripMetaGap;
    }
    if (!card_.year.trimmed().isEmpty()) {
      const double w = metrics.horizontalAdvance(card_.year) + 10;
      painter.setPen(Qt::NoPen);
      painter.setBrush(theme.colors.surfaceVariant);
      painter.drawRoundedRect(QRectF(x, y, w, h), 5, 5);
      painter.setPen(theme.colors.textSecondary);
      painter.drawText(QRectF(x, y, w, h), Qt::AlignCenter, card_.year);
      x += w + bm::kStripMetaGap;
    }
    if (!card_.genres.trimmed().isEmpty() && x < width()) {
      painter.setPen(theme.colors.textSecondary);
      painter.drawText(QRectF(x, y, width() - x, h), Qt::AlignLeft | Qt::AlignVCenter,
                       metrics.elidedText(card_.genres, Qt::ElideRight, static_cast<int>(width() - x)));
    }
  }

  RankingSection::Card card_;
  std::function<void()> onTap_;
  const ThemeController& theme_;
  QImage poster_;
  mutable CoverPixmap cover_;  // the poster scaled for its box
  platform::LifetimeGuard lifetime_;
};

// Five resting placeholder cards.
class StripPlaceholders : public QWidget {
 public:
  StripPlaceholders(const ThemeController& theme, QWidget* parent) : QWidget(parent), theme_(theme) {
    setObjectName(QStringLiteral("rankingPlaceholders"));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const QColor tile = theme_.theme().colors.surfaceVariant;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tile);
    const int pitch = bm::kStripCardWidth + bm::kStripCardGap;
    const double posterHeight = height() - 8 - 14 - 8 - 12;
    for (int index = 0; index < bm::kStripPlaceholderCards; ++index) {
      const double x = index * pitch;
      painter.drawRoundedRect(QRectF(x, 0, bm::kStripCardWidth, posterHeight), 10, 10);
      painter.drawRoundedRect(QRectF(x, posterHeight + 8, 100, 14), 4, 4);
      painter.drawRoundedRect(QRectF(x, posterHeight + 30, 60, 12), 4, 4);
    }
  }

 private:
  const ThemeController& theme_;
};

class StripEmpty : public QWidget {
 public:
  StripEmpty(const ThemeController& theme, QWidget* parent) : QWidget(parent), theme_(theme) {
    setObjectName(QStringLiteral("rankingEmpty"));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const AppThemeData& theme = theme_.theme();
    QPainter painter(this);
    const QPointF c = QRectF(rect()).center();
    paintBrowseGlyph(painter, BrowseGlyph::leaderboard, QRectF(c.x() - 24, c.y() - 40, 48, 48),
                     theme.colors.textHint);
    painter.setFont(theme.font(14, 400));
    painter.setPen(theme.colors.textHint);
    painter.drawText(QRectF(0, c.y() + 16, width(), 24), Qt::AlignCenter,
                     QStringLiteral("暂无榜单数据"));
  }

 private:
  const ThemeController& theme_;
};

}  // namespace

RankingSection::RankingSection(Params params, const ThemeController& theme,
                               NetworkImageCache& images, NavigationController* navigation,
                               QWidget* parent)
    : QWidget(parent),
      params_(std::move(params)),
      theme_(theme),
      images_(images),
      navigation_(navigation) {
  setObjectName(QStringLiteral("rankingSection"));
  buildHeader();
  rebuild(true);
  scheduleScrollCheck();
}

void RankingSection::buildHeader() {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(12);

  auto* header = new QHBoxLayout;
  header->setSpacing(10);
  header->addWidget(new SectionAccent(this));
  title_ = plainTextLabel(QString(), this);
  setThemedFont(title_, theme_, bm::kSectionTitleSize, 700);
  setThemedLabelColor(title_, theme_, &DesktopThemeColors::textPrimary);
  title_->setObjectName(QStringLiteral("rankingTitle"));
  header->addWidget(title_);
  tabs_ = new QHBoxLayout;
  tabs_->setSpacing(4);
  buildTabs();
  header->addSpacing(8);
  header->addLayout(tabs_);
  header->addStretch(1);
  auto* viewAll = new StripPill(StripPill::Kind::link, QStringLiteral("查看全部"), false, theme_, this);
  viewAll->setObjectName(QStringLiteral("rankingViewAll"));
  connect(viewAll, &QAbstractButton::clicked, this, [this] {
    if (navigation_ != nullptr) navigation_->switchTo();
  });
  header->addWidget(viewAll);
  layout->addLayout(header);

  chipsArea_ = new QScrollArea(this);
  chipsArea_->setObjectName(QStringLiteral("rankingChips"));
  chipsArea_->setFrameShape(QFrame::NoFrame);
  chipsArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  chipsArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  chipsArea_->setWidgetResizable(false);
  chipsArea_->viewport()->setAutoFillBackground(false);
  chipsArea_->setStyleSheet(QStringLiteral("background: transparent;"));
  layout->addWidget(chipsArea_);

  body_ = new QStackedWidget(this);
  body_->setFixedHeight(bm::kStripBodyHeight);
  placeholders_ = new StripPlaceholders(theme_, body_);
  empty_ = new StripEmpty(theme_, body_);
  row_ = new LazyRow(bm::kStripCardWidth, bm::kStripCardGap, body_);
  row_->setObjectName(QStringLiteral("rankingRow"));
  row_->previousArrow()->setObjectName(QStringLiteral("rankingPrev"));
  row_->nextArrow()->setObjectName(QStringLiteral("rankingNext"));
  body_->addWidget(placeholders_);
  body_->addWidget(empty_);
  body_->addWidget(row_);
  connect(row_, &LazyRow::scrolled, this, [this] { updateScrollState(); });
  connect(row_, &LazyRow::previousClicked, this, &RankingSection::scrollPrev);
  connect(row_, &LazyRow::nextClicked, this, &RankingSection::scrollNext);
  layout->addWidget(body_);
}

void RankingSection::setParams(Params params) {
  const bool itemsChanged = params.items != params_.items;
  const bool categoriesChanged = params.categories != params_.categories;
  params_ = std::move(params);
  if (itemsChanged) row_->setItems(0, {});
  rebuild(categoriesChanged);
  scheduleScrollCheck();
}

void RankingSection::rebuild(bool chipsChanged) {
  title_->setText(params_.title);
  for (int index = 0; index < tabs_->count(); ++index) {
    auto* tab = static_cast<StripPill*>(tabs_->itemAt(index)->widget());
    tab->setSelected(tab->objectName() == QStringLiteral("rankingTab_") + params_.period);
  }
  if (chipsChanged || chipsShown_ != showsChips()) {
    rebuildChips();
  } else if (chips_ != nullptr) {
    // Only the selection moves; the chip being clicked stays alive.
    std::vector<Chip> all{{0, QStringLiteral("全部")}};
    for (const Json& category : params_.categories) all.push_back(chipFor(category));
    for (size_t index = 0; index < all.size(); ++index) {
      if (auto* button = chips_->findChild<QAbstractButton*>(QStringLiteral("rankingChip%1").arg(index))) {
        auto* pill = static_cast<StripPill*>(button);
        pill->setSelected(all[index].id == params_.selectedCategoryId);
      }
    }
  }
  rebuildBody();
}

void RankingSection::buildTabs() {
  for (const auto& [key, label] : kPeriods) {
    const QString period = QString::fromLatin1(key);
    auto* tab = new StripPill(StripPill::Kind::tab, QString::fromUtf8(label),
                              period == params_.period, theme_, this);
    tab->setObjectName(QStringLiteral("rankingTab_") + period);
    connect(tab, &QAbstractButton::clicked, this, [this, period] {
      if (params_.onPeriodChanged) params_.onPeriodChanged(period);
    });
    tabs_->addWidget(tab);
  }
}

bool RankingSection::showsChips() const {
  // Without categories (their fetch failed) a chosen one still filters: "全部"
  // stays to undo it.
  const bool any = params_.categories.is_array() && !params_.categories.empty();
  return any || params_.selectedCategoryId != 0;
}

void RankingSection::rebuildChips() {
  const bool shown = showsChips();
  chipsShown_ = shown;
  chipsArea_->setVisible(shown);
  if (!shown) return;
  const double scale = theme_.theme().typography.textScale;
  chipsArea_->setFixedHeight(bm::kStripChipRowHeight +
                             static_cast<int>(std::max(0.0, 12 * scale - 12)));
  auto* chips = new QWidget;
  auto* layout = new QHBoxLayout(chips);
  layout->setContentsMargins(0, 4, 0, 4);
  layout->setSpacing(bm::kStripChipGap);
  std::vector<Chip> all{{0, QStringLiteral("全部")}};
  for (const Json& category : params_.categories) all.push_back(chipFor(category));
  for (size_t index = 0; index < all.size(); ++index) {
    const Chip chip = all[index];
    auto* pill = new StripPill(StripPill::Kind::chip, chip.label,
                               chip.id == params_.selectedCategoryId, theme_, chips);
    pill->setObjectName(QStringLiteral("rankingChip%1").arg(index));
    connect(pill, &QAbstractButton::clicked, this, [this, id = chip.id] {
      if (params_.onCategoryChanged) params_.onCategoryChanged(id);
    });
    layout->addWidget(pill);
  }
  chips->adjustSize();
  // Later: a chip's click may be what rebuilt the list.
  if (QWidget* old = chipsArea_->takeWidget()) old->deleteLater();
  chipsArea_->setWidget(chips);
  chips_ = chips;
}

void RankingSection::rebuildBody() {
  if (params_.isLoading) {
    body_->setCurrentWidget(placeholders_);
    return;
  }
  const int count = params_.items.is_array() ? static_cast<int>(params_.items.size()) : 0;
  if (count == 0) {
    body_->setCurrentWidget(empty_);
    return;
  }
  body_->setCurrentWidget(row_);
  if (row_->count() != count) {
    row_->setItems(count, [this](int index, QWidget* parent) { return makeCard(index, parent); });
  }
}

QWidget* RankingSection::makeCard(int index, QWidget* parent) {
  const Json& entry = params_.items[static_cast<size_t>(index)];
  auto onTap = [this, entry] {
    if (params_.onItemTap) params_.onItemTap(entry);
  };
  return new StripCard(cardFor(entry, index), std::move(onTap), theme_, images_, parent);
}

void RankingSection::scheduleScrollCheck() {
  // After the rebuild's frame, when the row has its size and items.
  QTimer::singleShot(0, this, [this] { updateScrollState(); });
}

void RankingSection::updateScrollState() {
  if (lifetime_.ended()) return;
  const bool scrollable = !params_.isLoading && params_.items.is_array() &&
                          !params_.items.empty() && body_->currentWidget() == row_;
  const bool prev = scrollable && row_->offset() > 0;
  const bool next = scrollable && row_->offset() < row_->maxExtent();
  if (prev == canScrollPrev_ && next == canScrollNext_ &&
      row_->previousArrow()->isShown() == prev && row_->nextArrow()->isShown() == next) {
    return;
  }
  canScrollPrev_ = prev;
  canScrollNext_ = next;
  row_->previousArrow()->setShown(prev);
  row_->nextArrow()->setShown(next);
}

void RankingSection::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  scheduleScrollCheck();
}

int RankingSection::stepFor(int contentWidth) {
  const int pitch = bm::kStripCardWidth + bm::kStripCardGap;
  return std::max(0, (contentWidth - bm::kStepMargin) / pitch) * pitch;
}

void RankingSection::scrollNext() {
  const int width = contentWidth_ ? contentWidth_() : window()->width();
  row_->animateTo(std::clamp(row_->offset() + stepFor(width), 0.0, row_->maxExtent()));
}

void RankingSection::scrollPrev() {
  const int width = contentWidth_ ? contentWidth_() : window()->width();
  row_->animateTo(std::clamp(row_->offset() - stepFor(width), 0.0, row_->maxExtent()));
}

// ---- picks ----

double RankingSection::pickHeat(const Json& map) {
  if (!map.is_object()) return 0;
  for (const char* key : {"heat_value", "heat", "vod_hits_day", "vod_hits_week", "vod_hits_month"}) {
    const auto found = map.find(key);
    if (found == map.end() || found->is_null()) continue;
    if (found->is_number()) return found->get<double>();
    if (found->is_string()) {
      // A text decides: its value, or 0 when it is no number.
      bool ok = false;
      const double parsed = QString::fromStdString(found->get<std::string>()).trimmed().toDouble(&ok);
      return ok ? parsed : 0;
    }
  }
  return 0;
}

QString RankingSection::formatHeat(double heat) {
  if (heat >= 10000) return QString::number(heat / 10000, 'f', 1) + QLatin1Char('w');
  if (heat >= 1000) return QString::number(heat / 1000, 'f', 1) + QLatin1Char('k');
  return QString::number(std::llround(heat));
}

RankingSection::Card RankingSection::cardFor(const Json& entry, int position) {
  Card card;
  card.title = jsonPickText(entry, {"name", "vod_name", "title"});
  card.poster = jsonPickText(entry, {"image", "pic", "banner_url", "image_url", "vod_pic"});
  card.remarks = jsonPickText(entry, {"remarks", "vod_remarks"});
  card.year = jsonPickText(entry, {"year", "vod_year"});
  card.genres = jsonPickText(entry, {"genres", "type", "vod_class"});
  card.rank = jsonPickInteger(entry, {"rank"}, position + 1);
  card.rankChange = jsonPickInteger(entry, {"rank_change"});
  const auto isNew = entry.is_object() ? entry.find("is_new") : entry.end();
  card.isNew = entry.is_object() && isNew != entry.end() && isNew->is_boolean() &&
               isNew->get<bool>();
  card.heat = pickHeat(entry);
  return card;
}

RankingSection::Chip RankingSection::chipFor(const Json& category) {
  return {jsonPickInteger(category, {"type_id", "id"}),
          jsonPickText(category, {"type_name", "name"}, QStringLiteral("未命名"))};
}

}  // namespace vorn
