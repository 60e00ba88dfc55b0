#include "app/features/browse/ranking_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <cmath>

#include "app/features/browse/ranking_page_parts.h"
#include "app/services/api/api_service.h"
#include "app/theme/app_icons.h"
#include "app/theme/browse_colors.h"
#include "app/theme/browse_metrics.h"
#include "app/theme/theme_controller.h"
#include "app/theme/themed_widget.h"
#include "app/utils/json_text.h"
#include "app/ui/browse_glyphs.h"
#include "app/ui/progress_spinner.h"
#include "app/ui/pull_to_refresh.h"
#include "app/ui/plain_text_label.h"
#include "platform/async/fire_and_forget.h"

namespace vorn {

namespace bm = metrics::browse;
namespace bc = browse_colors;

namespace {

constexpr int kPageSize = 20;
// Rows kept above and below the view before they are dropped.
constexpr int kKeptRows = 8;
const char* const kFailedText = "榜单加载失败，请检查网络后重试";

struct Board {
  const char* key;
  const char* label;
  BrowseGlyph glyph;
};
constexpr Board kBoards[] = {{"day", "日榜", BrowseGlyph::calendarDay},
                             {"week", "周榜", BrowseGlyph::calendarRange},
                             {"month", "月榜", BrowseGlyph::calendarMonth}};

using browse_colors::rgba;

// A ranking answer: {"list": [...], "has_more": true}.
PagedListing::Page readRankingPage(const Json& answer) {
  PagedListing::Page page;
  if (!answer.is_object()) return page;
  const auto list = answer.find("list");
  if (list != answer.end() && list->is_array()) page.items = *list;
  const auto more = answer.find("has_more");
  page.hasMore = more != answer.end() && *more == Json(true);
  return page;
}

// The dark header band: identity and board selector.
class RankingHero : public QWidget {
 public:
  RankingHero(const ThemeController& theme, QWidget* parent) : QWidget(parent), theme_(theme) {
    setObjectName(QStringLiteral("rankingHero"));
    selector_ = new QWidget(this);
    auto* layout = new QHBoxLayout(selector_);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);
  }

  QHBoxLayout* selectorLayout() const { return static_cast<QHBoxLayout*>(selector_->layout()); }
  bool isCompact() const { return width() < bm::kHeroCompactWidth; }
  int heightForWidth(int width) const override {
    return width < bm::kHeroCompactWidth ? bm::kHeroCompactHeight : bm::kHeroWideHeight;
  }
  bool hasHeightForWidth() const override { return true; }

 protected:
  void resizeEvent(QResizeEvent*) override {
    setFixedHeight(heightForWidth(width()));
    selector_->adjustSize();
    const QSize size = selector_->sizeHint();
    if (isCompact()) {
      selector_->setGeometry(28, height() - 28 - size.height(), size.width(), size.height());
    } else {
      selector_->setGeometry(width() - 28 - size.width(), (height() - size.height()) / 2,
                             size.width(), size.height());
    }
  }

  void paintEvent(QPaintEvent*) override {
    const AppThemeData& theme = theme_.theme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient band(0, 0, width(), height());
    band.setColorAt(0, rgba(bc::kHeroStart));
    band.setColorAt(0.5, rgba(bc::kHeroMiddle));
    band.setColorAt(1, rgba(bc::kHeroEnd));
    painter.fillRect(rect(), band);
    glow(painter, QPointF(width() * 0.82, -20), 220, bc::kAccent);
    glow(painter, QPointF(width() * 0.12, height() + 30), 200, bc::kBlue);

    // Identity.
    const bool compact = isCompact();
    const double top = compact ? 30 : (height() - 64) / 2.0;
    const QRectF tile(28, top, 56, 56);
    QLinearGradient trophy(tile.topLeft(), tile.bottomRight());
    trophy.setColorAt(0, rgba(bc::kTrophyStart));
    trophy.setColorAt(1, rgba(bc::kTrophyEnd));
    painter.setPen(Qt::NoPen);
    painter.setBrush(trophy);
    painter.drawRoundedRect(tile, 16, 16);
    AppIcons::paint(painter, AppIcon::trophy, tile.adjusted(14, 14, -14, -14), Qt::white);

    const QFont titleFont = theme.font(compact ? 24 : 28, 800);
    const QString title = compact ? QStringLiteral("热门榜单") : QStringLiteral("实时热门榜");
    painter.setFont(titleFont);
    painter.setPen(Qt::white);
    const double textLeft = tile.right() + 16;
    const double titleWidth = QFontMetrics(titleFont).horizontalAdvance(title);
    painter.drawText(QRectF(textLeft, top - 2, titleWidth + 4, 36), Qt::AlignLeft | Qt::AlignVCenter,
                     title);
    const QRectF pill(textLeft + titleWidth + 12, top + 8, 52, 22);
    painter.setPen(Qt::NoPen);
    painter.setBrush(rgba(bc::kHeatOrange, 0.22));
    painter.drawRoundedRect(pill, 11, 11);
    paintBrowseGlyph(painter, BrowseGlyph::bolt, QRectF(pill.left() + 6, pill.top() + 4, 14, 14),
                     rgba(bc::kHeatText));
    painter.setFont(theme.font(12, 700));
    painter.setPen(rgba(bc::kHeatText));
    painter.drawText(pill.adjusted(20, 0, -4, 0), Qt::AlignCenter, QStringLiteral("实时"));
    painter.setFont(theme.font(14, 400));
    painter.setPen(QColor(255, 255, 255, 184));
    painter.drawText(QRectF(textLeft, top + 36, width() - textLeft - 20, 24),
                     Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("发现此刻最受关注的精彩内容"));

    // The selector's translucent box.
    const QRectF box = QRectF(selector_->geometry()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(QColor(255, 255, 255, 30), 1));
    painter.setBrush(QColor(255, 255, 255, 18));
    painter.drawRoundedRect(box, 14, 14);
  }

 private:
  static void glow(QPainter& painter, const QPointF& centre, double radius, QRgb colour) {
    QRadialGradient gradient(centre, radius);
    gradient.setColorAt(0, rgba(colour, 0.35));
    gradient.setColorAt(1, rgba(colour, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawEllipse(centre, radius, radius);
  }

  const ThemeController& theme_;
  QWidget* selector_;
};

// Seven resting rows shaped like ranking rows.
class RankingPlaceholders : public QWidget {
 public:
  RankingPlaceholders(const ThemeController& theme, QWidget* parent) : QWidget(parent), theme_(theme) {
    setObjectName(QStringLiteral("rankingPlaceholders"));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const AppThemeData& theme = theme_.theme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const int pad = width() >= bm::kRankRowCompactWidth ? bm::kRankRowWidePadding : bm::kRankRowNarrowPadding;
    const double rowWidth = std::min<double>(bm::kRankRowMaxWidth, width() - 2.0 * pad);
    const double left = (width() - rowWidth) / 2;
    for (int index = 0; index < bm::kRankPlaceholderRows; ++index) {
      const double y = 8 + index * (bm::kRankRowHeight + bm::kRankRowGap);
      painter.setBrush(theme.scheme.surfaceContainerHighest);
      painter.drawRoundedRect(QRectF(left, y, rowWidth, bm::kRankRowHeight), 16, 16);
    }
  }

 private:
  const ThemeController& theme_;
};

// White on blue, with a refresh icon.
class ReloadButton : public QAbstractButton {
 public:
  ReloadButton(const ThemeController& theme, QWidget* parent) : QAbstractButton(parent), theme_(theme) {
    setCursor(Qt::PointingHandCursor);
  }
  QSize sizeHint() const override {
    return QSize(QFontMetrics(theme_.theme().font(14, 600)).horizontalAdvance(text()) + 56, 40);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(rgba(bc::kBlue));
    painter.drawRoundedRect(QRectF(rect()), 12, 12);
    AppIcons::paint(painter, AppIcon::refresh, QRectF(16, height() / 2.0 - 9, 18, 18), Qt::white);
    painter.setFont(theme_.theme().font(14, 600));
    painter.setPen(Qt::white);
    painter.drawText(QRectF(40, 0, width() - 52, height()), Qt::AlignCenter, text());
  }

 private:
  const ThemeController& theme_;
};

class GlyphTile : public QWidget {
 public:
  GlyphTile(const ThemeController& theme, QWidget* parent) : QWidget(parent), theme_(theme) {
    setFixedSize(64, 64);
  }
  void setGlyph(BrowseGlyph glyph) {
    glyph_ = glyph;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const AppThemeData& theme = theme_.theme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme.scheme.surfaceContainerHighest);
    // Radius and inset scale with the tile: the hero's is 64, the filter bar's 30.
    const double radius = width() * 18.0 / 64;
    const double inset = width() / 4.0;
    painter.drawRoundedRect(QRectF(rect()), radius, radius);
    paintBrowseGlyph(painter, glyph_, QRectF(rect()).adjusted(inset, inset, -inset, -inset),
                     theme.colors.textSecondary);
  }

 private:
  const ThemeController& theme_;
  BrowseGlyph glyph_ = BrowseGlyph::leaderboard;
};

class MessagePanel : public QWidget {
 public:
  MessagePanel(const ThemeController& theme, QWidget* parent) : QWidget(parent), theme_(theme) {
    setFixedWidth(bm::kMessagePanelWidth);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const AppThemeData& theme = theme_.theme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(theme.colors.borderColor, 1));
    painter.setBrush(theme.scheme.surface);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 20, 20);
  }

 private:
  const ThemeController& theme_;
};

// The list's canvas: tells the page when its width changes.
class RowCanvas : public QWidget {
 public:
  RowCanvas(std::function<void()> onResize, QWidget* parent)
      : QWidget(parent), onResize_(std::move(onResize)) {}

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    onResize_();
  }

 private:
  std::function<void()> onResize_;
};

}  // namespace

RankingPage::RankingPage(OpenVideo onOpenVideo, BrowseServices services, QWidget* parent)
    : QWidget(parent),
      onOpenVideo_(std::move(onOpenVideo)),
      services_(services),
      listing_(readRankingPage) {
  setObjectName(QStringLiteral("rankingPage"));
  const ThemeController& theme = services_.theme;
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  auto* hero = new RankingHero(theme, this);
  hero_ = hero;
  for (const Board& board : kBoards) {
    auto* button = new RankingBoardButton(QString::fromUtf8(board.label),
                                          static_cast<int>(board.glyph), theme, hero);
    const QString key = QString::fromLatin1(board.key);
    button->setObjectName(QStringLiteral("rankingBoard_") + key);
    connect(button, &QAbstractButton::clicked, this, [this, key] { changeBoard(key); });
    hero->selectorLayout()->addWidget(button);
    boardButtons_.push_back(button);
  }
  hero->setFixedHeight(bm::kHeroWideHeight);
  layout->addWidget(hero);

  filterBar_ = new QWidget(this);
  filterBar_->setObjectName(QStringLiteral("rankingFilterBar"));
  filterBar_->setFixedHeight(bm::kFilterBarHeight);
  auto* bar = new QHBoxLayout(filterBar_);
  bar->setContentsMargins(24, 0, 24, 0);
  bar->setSpacing(10);
  auto* tune = new GlyphTile(theme, filterBar_);
  tune->setGlyph(BrowseGlyph::tune);
  tune->setFixedSize(bm::kFilterTuneTile, bm::kFilterTuneTile);
  bar->addWidget(tune, 0, Qt::AlignVCenter);
  auto* label = new QLabel(QStringLiteral("分类"), filterBar_);
  setThemedFont(label, theme, 14, 600);
  setThemedLabelColor(label, theme, &DesktopThemeColors::textPrimary);
  bar->addWidget(label);
  auto* divider = new QFrame(filterBar_);
  divider->setFrameShape(QFrame::VLine);
  divider->setFixedHeight(bm::kFilterDividerHeight);
  bar->addWidget(divider);
  chipsArea_ = new QScrollArea(filterBar_);
  chipsArea_->setFrameShape(QFrame::NoFrame);
  chipsArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  chipsArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  chipsArea_->setStyleSheet(QStringLiteral("background: transparent;"));
  chipsArea_->setFixedHeight(bm::kFilterChipsHeight);
  bar->addWidget(chipsArea_, 1, Qt::AlignVCenter);
  layout->addWidget(filterBar_);
  filterBar_->hide();
  filterGap_ = new QWidget(this);
  filterGap_->setFixedHeight(bm::kFilterBarGap);
  layout->addWidget(filterGap_);

  content_ = new QStackedWidget(this);
  placeholders_ = new RankingPlaceholders(theme, content_);
  content_->addWidget(placeholders_);

  messagePanel_ = new QWidget(content_);
  auto* centre = new QVBoxLayout(messagePanel_);
  auto* panel = new MessagePanel(theme, messagePanel_);
  centre->addStretch(1);
  centre->addWidget(panel, 0, Qt::AlignHCenter);
  centre->addStretch(2);
  auto* panelLayout = new QVBoxLayout(panel);
  panelLayout->setContentsMargins(28, 28, 28, 28);
  panelLayout->setSpacing(12);
  auto* icon = new GlyphTile(theme, panel);
  icon->setObjectName(QStringLiteral("rankingMessageIcon"));
  panelLayout->addWidget(icon, 0, Qt::AlignHCenter);
  messageTitle_ = plainTextLabel(QString(), panel);
  messageTitle_->setObjectName(QStringLiteral("rankingMessageTitle"));
  setThemedFont(messageTitle_, theme, 18, 700);
  setThemedLabelColor(messageTitle_, theme, &DesktopThemeColors::textPrimary);
  panelLayout->addWidget(messageTitle_, 0, Qt::AlignHCenter);
  messageText_ = plainTextLabel(QString(), panel);
  messageText_->setObjectName(QStringLiteral("rankingMessage"));
  messageText_->setWordWrap(true);
  messageText_->setAlignment(Qt::AlignCenter);
  setThemedFont(messageText_, theme, 14, 400);
  setThemedLabelColor(messageText_, theme, &DesktopThemeColors::textSecondary);
  panelLayout->addWidget(messageText_);
  messageButton_ = new ReloadButton(theme, panel);
  messageButton_->setObjectName(QStringLiteral("rankingReload"));
  connect(messageButton_, &QAbstractButton::clicked, this, [this] {
    platform::fireAndForget(loadRanking(), QStringLiteral("ranking reload"));
  });
  panelLayout->addWidget(messageButton_, 0, Qt::AlignHCenter);
  content_->addWidget(messagePanel_);

  listArea_ = new PullToRefreshArea(theme, [this] { return loadRanking(); }, content_);
  listArea_->setObjectName(QStringLiteral("rankingList"));
  listCanvas_ = new RowCanvas([this] { layoutRows(); }, nullptr);
  listArea_->setWidget(listCanvas_);
  footer_ = new QWidget(listCanvas_);
  footer_->setObjectName(QStringLiteral("rankingFooter"));
  auto* footerLayout = new QHBoxLayout(footer_);
  footerLayout->addStretch(1);
  auto* spinner = new ProgressSpinner(theme, 24, footer_);
  spinner->setObjectName(QStringLiteral("rankingMoreSpinner"));
  footerLayout->addWidget(spinner);
  auto* endMark = new QLabel(QStringLiteral("—  榜单已全部呈现  —"), footer_);
  endMark->setObjectName(QStringLiteral("rankingEnd"));
  setThemedFont(endMark, theme, 13, 400);
  setThemedLabelColor(endMark, theme, &DesktopThemeColors::textHint);
  footerLayout->addWidget(endMark);
  footerLayout->addStretch(1);
  content_->addWidget(listArea_);
  connect(listArea_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
    layoutRows();
    onScroll();
  });
  layout->addWidget(content_, 1);

  updateBoardButtons();
  showState();
  platform::fireAndForget(loadCategories(), QStringLiteral("ranking categories"));
  platform::fireAndForget(loadRanking(), QStringLiteral("ranking first page"));
}

QScrollArea* RankingPage::list() const { return listArea_; }

RankingRow* RankingPage::builtRow(int index) const {
  const auto found = rows_.find(index);
  return found == rows_.end() ? nullptr : found->second;
}

// ---- loads ----

QCoro::Task<void> RankingPage::loadRanking() {
  const platform::AliveToken alive = lifetime_.token();
  const platform::Generation::Token token = listing_.restart();
  errorMessage_.reset();
  clearRows();
  showState();

  QCoro::Task<Json> request = services_.api.fetchRankingResult(board_, selectedCategory(), 1);
  const PagedListing::Outcome outcome =
      co_await listing_.receiveFirst(alive, token, std::move(request));
  if (outcome.isStale()) co_return;
  if (outcome.isFailed()) errorMessage_ = QString::fromUtf8(kFailedText);
  showState();
}

QCoro::Task<void> RankingPage::loadMore() {
  if (!listing_.canLoadMore()) co_return;
  const platform::AliveToken alive = lifetime_.token();
  const platform::Generation::Token token = listing_.beginNext();
  showState();

  QCoro::Task<Json> request =
      services_.api.fetchRankingResult(board_, selectedCategory(), listing_.requestedPage());
  const PagedListing::Outcome outcome =
      co_await listing_.receiveNext(alive, token, std::move(request));
  if (outcome.isStale()) co_return;
  showState();
}

std::optional<qint64> RankingPage::selectedCategory() const {
  return categoryId_ >= 1 ? std::optional<qint64>(categoryId_) : std::nullopt;
}

QCoro::Task<void> RankingPage::loadCategories() {
  const platform::AliveToken alive = lifetime_.token();
  QCoro::Task<Json> request = services_.api.fetchCategories();
  const std::optional<Json> categories = co_await platform::whileAlive(alive, std::move(request));
  if (!categories || !alive || !categories->is_array()) co_return;
  for (const Json& category : *categories) {
    if (!category.is_object()) co_return;  // all or nothing
  }
  categories_ = *categories;
  rebuildFilterBar();
}

void RankingPage::changeBoard(const QString& board) {
  if (board == board_) return;
  board_ = board;
  updateBoardButtons();
  platform::fireAndForget(loadRanking(), QStringLiteral("ranking board"));
}

void RankingPage::changeCategory(qint64 id) {
  if (id == categoryId_) return;
  categoryId_ = id;
  for (RankingCategoryChip* chip : chips_) chip->setSelected(chip->id() == categoryId_);
  platform::fireAndForget(loadRanking(), QStringLiteral("ranking category"));
}

void RankingPage::onScroll() {
  if (!listing_.hasMore() || listing_.isLoadingMore()) return;
  const QScrollBar* bar = listArea_->verticalScrollBar();
  if (bar->value() >= bar->maximum() - bm::kLoadMoreDistance) {
    platform::fireAndForget(loadMore(), QStringLiteral("ranking more"));
  }
}

// ---- view ----

void RankingPage::updateBoardButtons() {
  for (RankingBoardButton* button : boardButtons_) {
    button->setSelected(button->objectName() == QStringLiteral("rankingBoard_") + board_);
  }
}

void RankingPage::rebuildFilterBar() {
  chips_.clear();
  auto* chips = new QWidget;
  auto* layout = new QHBoxLayout(chips);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(bm::kFilterChipGap);
  std::vector<std::pair<qint64, QString>> all{{0, QStringLiteral("全部")}};
  for (const Json& category : categories_) {
    all.emplace_back(jsonPickInteger(category, {"type_id", "id"}),
                     jsonPickText(category, {"type_name", "title", "name"}));
  }
  for (size_t index = 0; index < all.size(); ++index) {
    auto* chip = new RankingCategoryChip(all[index].second, all[index].first, services_.theme, chips);
    chip->setObjectName(QStringLiteral("rankingCategory%1").arg(index));
    chip->setSelected(chip->id() == categoryId_);
    connect(chip, &QAbstractButton::clicked, this, [this, id = chip->id()] { changeCategory(id); });
    layout->addWidget(chip);
    chips_.push_back(chip);
  }
  chips->adjustSize();
  if (QWidget* old = chipsArea_->takeWidget()) old->deleteLater();
  chipsArea_->setWidget(chips);
  filterBar_->setVisible(!categories_.empty());
  filterGap_->setVisible(categories_.empty());
}

void RankingPage::showState() {
  const Json& items = listing_.items();
  if (listing_.isLoading() && items.empty()) {
    content_->setCurrentWidget(placeholders_);
    return;
  }
  auto* icon = messagePanel_->findChild<QWidget*>(QStringLiteral("rankingMessageIcon"));
  if (errorMessage_ && items.empty()) {
    static_cast<GlyphTile*>(icon)->setGlyph(BrowseGlyph::cloudOff);
    messageTitle_->setText(QStringLiteral("榜单加载失败"));
    messageText_->setText(*errorMessage_);
    messageButton_->setText(QStringLiteral("重新加载"));
    messageButton_->adjustSize();
    content_->setCurrentWidget(messagePanel_);
    return;
  }
  if (items.empty()) {
    static_cast<GlyphTile*>(icon)->setGlyph(BrowseGlyph::leaderboard);
    messageTitle_->setText(QStringLiteral("暂无榜单数据"));
    messageText_->setText(QStringLiteral("当前周期和分类暂时没有上榜内容"));
    messageButton_->setText(QStringLiteral("刷新榜单"));
    messageButton_->adjustSize();
    content_->setCurrentWidget(messagePanel_);
    return;
  }
  content_->setCurrentWidget(listArea_);
  layoutRows();
}

void RankingPage::clearRows() {
  for (auto& [index, row] : rows_) delete row;
  rows_.clear();
  listArea_->verticalScrollBar()->setValue(0);
}

void RankingPage::layoutRows() {
  if (listCanvas_ == nullptr) return;
  const int width = listArea_->viewport()->width();
  const int pad = width >= bm::kRankRowCompactWidth ? bm::kRankRowWidePadding : bm::kRankRowNarrowPadding;
  const int rowWidth = std::max(0, std::min(bm::kRankRowMaxWidth, width - 2 * pad));
  const int left = (width - rowWidth) / 2;
  const int rowHeight = rowWidth < bm::kRankRowCompactWidth ? bm::kRankRowCompactHeight : bm::kRankRowHeight;
  const int pitch = rowHeight + bm::kRankRowGap;
  const Json& items = listing_.items();
  const bool loadingMore = listing_.isLoadingMore();
  const int count = static_cast<int>(items.size());
  const bool footer = loadingMore || !listing_.hasMore();
  const int top = 4;
  const int total = top + count * pitch + (footer ? bm::kRankFooterHeight : 0);
  listCanvas_->setMinimumHeight(total);

  const int viewTop = listArea_->verticalScrollBar()->value();
  const int viewBottom = viewTop + listArea_->viewport()->height();
  const int first = std::max(0, (viewTop - top) / pitch - 1);
  const int last = std::min(count - 1, (viewBottom - top) / pitch + 1);
  dropRowsOutside(first - kKeptRows, last + kKeptRows);
  for (int index = first; index <= last; ++index) {
    RankingRow*& row = rows_[index];
    if (row == nullptr) {
      const Row data = rowFor(items[static_cast<size_t>(index)], index);
      std::function<void()> onTap;
      if (!data.id.isEmpty()) onTap = [this, index] { openRow(index); };
      row = new RankingRow(data, std::move(onTap), services_.theme, services_.images, listCanvas_);
      row->show();
    }
  }
  for (auto& [index, row] : rows_) {
    row->setGeometry(left, top + index * pitch, rowWidth, rowHeight);
  }
  footer_->setVisible(footer);
  if (footer) {
    footer_->setGeometry(left, top + count * pitch, rowWidth, bm::kRankFooterHeight);
    footer_->findChild<QWidget*>(QStringLiteral("rankingMoreSpinner"))->setVisible(loadingMore);
    footer_->findChild<QWidget*>(QStringLiteral("rankingEnd"))->setVisible(!loadingMore);
  }
}

void RankingPage::dropRowsOutside(int first, int last) {
  for (auto it = rows_.begin(); it != rows_.end();) {
    if (it->first >= first && it->first <= last) {
      ++it;
      continue;
    }
    delete it->second;
    it = rows_.erase(it);
  }
}

void RankingPage::openRow(int index) {
  const Json& items = listing_.items();
  if (!onOpenVideo_ || index < 0 || index >= static_cast<int>(items.size())) return;
  const Json& entry = items[static_cast<size_t>(index)];
  Json video = entry.is_object() ? entry : Json::object();
  const QString id = jsonPickText(video, {"id", "vod_id"});
  if (id.isEmpty()) return;
  video["id"] = id.toStdString();
  onOpenVideo_(video);
}

void RankingPage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutRows();
}

// ---- picks ----

double RankingPage::pickHeat(const Json& map) {
  if (!map.is_object()) return 0;
  for (const char* key : {"heat_value", "heat", "vod_hits_day", "vod_hits_week", "vod_hits_month"}) {
    const auto found = map.find(key);
    if (found == map.end()) continue;
    if (found->is_number()) return found->get<double>();
    if (found->is_string()) {
      // A text that is no number gives way to the next key.
      bool ok = false;
      const double value = QString::fromStdString(found->get<std::string>()).trimmed().toDouble(&ok);
      if (ok) return value;
    }
  }
  return 0;
}

bool RankingPage::pickIsNew(const Json& map) {
  if (!map.is_object()) return false;
  const auto found = map.find("is_new");
  if (found == map.end()) return false;
  if (found->is_boolean()) return found->get<bool>();
  const QString text = jsonTextForm(*found).value_or(QString());
  return text == QStringLiteral("1") || text.toLower() == QStringLiteral("true");
}

QString RankingPage::formatHeat(double heat) {
  if (heat >= 1e8) return QString::number(heat / 1e8, 'f', 1) + QStringLiteral("亿");
  if (heat >= 10000) return QString::number(heat / 10000, 'f', 1) + QStringLiteral("万");
  if (heat >= 1000) return QString::number(heat / 1000, 'f', 1) + QLatin1Char('k');
  return QString::number(std::llround(heat));
}

QStringList RankingPage::genreTags(const QString& genres) {
  static const QRegularExpression separators(QStringLiteral("[,/，、|\\s]+"));
  QStringList pieces = genres.split(separators, Qt::SkipEmptyParts);
  return pieces.mid(0, 3);
}

QString RankingPage::metaLine(const QString& year, const QString& area) {
  QStringList parts;
  if (!year.isEmpty()) parts << year;
  if (!area.isEmpty()) parts << area;
  return parts.join(QStringLiteral(" · "));
}

RankingPage::Row RankingPage::rowFor(const Json& entry, int position) {
  Row row;
  row.rank = jsonPickInteger(entry, {"rank"}, position + 1);
  row.rankChange = jsonPickInteger(entry, {"rank_change"});
  row.isNew = pickIsNew(entry);
  row.title = jsonPickText(entry, {"name", "vod_name", "title"});
  row.image = jsonPickText(entry, {"image", "pic", "banner_url", "image_url", "vod_pic"});
  row.year = jsonPickText(entry, {"year", "vod_year"});
  row.genres = jsonPickText(entry, {"genres", "type", "vod_class"});
  row.area = jsonPickText(entry, {"area", "vod_area"});
  row.blurb = jsonPickText(entry, {"blurb", "vod_blurb", "intro"});
  row.heat = pickHeat(entry);
  row.id = jsonPickText(entry, {"id", "vod_id"});
  return row;
}

}  // namespace vorn
