#include "app/features/browse/discover_screen.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "app/features/browse/discover_chip.h"
#include "app/features/browse/ranking_page_parts.h"
#include "app/services/api/api_service.h"
#include "app/services/cache/network_image_cache.h"
#include "app/theme/app_icons.h"
#include "app/theme/browse_metrics.h"
#include "app/theme/theme_controller.h"
#include "app/theme/themed_widget.h"
#include "app/theme/theme_metrics.h"
#include "app/utils/json_text.h"
#include "app/utils/safe_error.h"
#include "app/ui/browse_glyphs.h"
#include "app/ui/flow_layout.h"
#include "app/ui/icon_button.h"
#include "app/ui/lazy_poster_grid.h"
#include "app/ui/progress_spinner.h"
#include "app/ui/pull_to_refresh.h"
#include "app/ui/video_card.h"
#include "app/ui/state_view.h"
#include "platform/async/fire_and_forget.h"

namespace vorn {

namespace bm = metrics::browse;

namespace {

const char* const kSortValues[] = {"time", "hot", "score"};

// A page of the catalogue: an array of videos, full while more may follow.
PagedListing::Page readVideoPage(const Json& answer) {
  PagedListing::Page page;
  if (answer.is_array()) page.items = answer;
  page.hasMore = page.items.size() >= static_cast<size_t>(DiscoverScreen::kPageSize);
  return page;
}

LazyPosterGrid::Shape gridShape() {
  LazyPosterGrid::Shape shape;
  shape.minColumnWidth = bm::kDiscoverColumnWidth;
  shape.minColumns = bm::kDiscoverMinColumns;
  shape.maxColumns = bm::kDiscoverMaxColumns;
  shape.aspectRatio = bm::kPosterAspect;
  return shape;
}

// The first of the keys whose value is not null, in its text form.
QString firstNotNull(const Json& map, std::initializer_list<const char*> keys) {
  const Json* value = jsonFirstPresent(map, keys);
  return value ? jsonTextForm(*value).value_or(QString()) : QString();
}

QStringList textsOf(const Json& filters, const char* key) {
  QStringList texts;
  if (!filters.is_object()) return texts;
  const auto found = filters.find(key);
  if (found == filters.end() || !found->is_array()) return texts;
  for (const Json& value : *found) texts << jsonTextForm(value).value_or(QString());
  return texts;
}

// A round accent button with an upward arrow, floating over the posters.
// It keeps to the bottom right corner of the grid it floats over, through
// every resize.
class DiscoverBackToTopButton : public QAbstractButton {
 public:
  explicit DiscoverBackToTopButton(QWidget* parent) : QAbstractButton(parent) {
    setToolTip(QStringLiteral("返回顶部"));
    setCursor(Qt::PointingHandCursor);
    setFixedSize(bm::kBackToTopButton, bm::kBackToTopButton);
    parent->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == parentWidget() && event->type() == QEvent::Resize) place();
    return QAbstractButton::eventFilter(watched, event);
  }
  void showEvent(QShowEvent* event) override {
    QAbstractButton::showEvent(event);
    place();
  }
  void place() {
    const QWidget* grid = parentWidget();
    move(grid->width() - width() - bm::kPageMargin, grid->height() - height() - bm::kPageMargin);
    raise();
  }
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(AppTheme::kAccent));
    painter.drawEllipse(QRectF(rect()));
    const double icon = bm::kBackToTopIcon;
    paintBrowseGlyph(painter, BrowseGlyph::arrowUp,
                     QRectF((width() - icon) / 2, (height() - icon) / 2, icon, icon),
                     QColor::fromRgba(AppTheme::kOnAccent));
  }
};

// 24 resting tiles with the grid's columns and shape.
class LoadingTiles : public QWidget {
 public:
  explicit LoadingTiles(const ThemeController& theme, QWidget* parent)
      : QWidget(parent), theme_(theme) {
    setObjectName(QStringLiteral("discoverLoadingGrid"));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const LazyPosterGrid::Shape shape = gridShape();
    const int columns = LazyPosterGrid::columnsFor(width(), shape);
    const double tileWidth =
        (width() - 2.0 * shape.padding - (columns - 1) * shape.spacing) / columns;
    const double tileHeight = tileWidth / shape.aspectRatio;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme_.theme().scheme.surfaceContainerHighest);
    for (int index = 0; index < bm::kDiscoverLoadingTiles; ++index) {
      const double x = shape.padding + (index % columns) * (tileWidth + shape.spacing);
      const double y = shape.padding + (index / columns) * (tileHeight + shape.spacing);
      painter.drawRoundedRect(QRectF(x, y, tileWidth, tileHeight), metrics::kCardRadius,
                              metrics::kCardRadius);
    }
  }

 private:
  const ThemeController& theme_;
};

QLabel* pill(const ThemeController& theme, const QString& name, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(name);
  setThemedFont(label, theme, bm::kPagePillTextSize, 600);
  label->setContentsMargins(bm::kPagePillPaddingX, bm::kPagePillPaddingY, bm::kPagePillPaddingX,
                            bm::kPagePillPaddingY);
  // The text colour as a rule of its own: the window's style sheet sets labels' colour.
  setThemedStyleSheet(label, theme, [](const AppThemeData& now) {
    return QStringLiteral("QLabel { background: %1; color: %2; border-radius: %3px; }")
        .arg(now.scheme.surfaceContainerHighest.name(QColor::HexArgb),
             now.colors.textPrimary.name(QColor::HexArgb))
        .arg(bm::kPagePillRadius);
  });
  return label;
}

}  // namespace

DiscoverScreen::DiscoverScreen(OpenVideo onOpenVideo, BrowseServices services, QWidget* parent)
    : QWidget(parent),
      onOpenVideo_(std::move(onOpenVideo)),
      services_(services),
      listing_(readVideoPage) {
  setObjectName(QStringLiteral("discoverScreen"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  _buildHeader(layout);
  _buildCategoryTabs(layout);
  _buildFilterBar(layout);
  _buildContent(layout);
  updateHeader();
  updateContent();
  platform::fireAndForget(_loadCategories(), QStringLiteral("discover categories"));
}

QScrollArea* DiscoverScreen::grid() const { return gridArea_; }

// ---- reading the categories ----

qint64 DiscoverScreen::_getCategoryId(const Json& category) {
  if (!category.is_object()) return 0;
  const auto pick = [&category](const char* key) -> Json {
    const auto found = category.find(key);
    return found == category.end() ? Json() : *found;
  };
  Json value = pick("type_id");
  if (value.is_null()) value = pick("id");
  if (value.is_null()) return 0;
  if (value.is_number_integer()) return value.get<qint64>();
  bool ok = false;
  const qint64 parsed = jsonTextForm(value).value_or(QString()).toLongLong(&ok);
  return ok ? parsed : 0;
}

QString DiscoverScreen::tabLabel(const Json& category) {
  return firstNotNull(category, {"type_name", "title", "name"});
}

QString DiscoverScreen::headerName(const Json& category) {
  return firstNotNull(category, {"type_name", "title"});
}

QString DiscoverScreen::_getCategoryName(qint64 id) const {
  for (const Json& category : _categories) {
    if (_getCategoryId(category) == id) return headerName(category);
  }
  return {};
}

QString DiscoverScreen::_selectedFilterSummary() const {
  QStringList parts;
  const auto add = [&parts](const QStringList& options, int selected) {
    if (selected > 0 && selected < options.size()) parts << options[selected];
  };
  add(_regions, _selectedRegion);
  add(_types, _selectedType);
  add(_years, _selectedYear);
  return parts.isEmpty() ? QStringLiteral("全部内容") : parts.join(QStringLiteral(" · "));
}

platform::QueryParameters DiscoverScreen::_buildFilterParams() const {
  platform::QueryParameters query{{QStringLiteral("type"), QString::number(_selectedTypeId)}};
  const auto add = [&query](const char* key, const QStringList& options, int selected) {
    if (selected > 0 && selected < options.size()) {
      query.emplace_back(QString::fromLatin1(key), options[selected]);
    }
  };
  add("areas", _regions, _selectedRegion);
  add("classes", _types, _selectedType);
  add("years", _years, _selectedYear);
  if (_selectedSort >= 0 && _selectedSort < 3) {
    query.emplace_back(QStringLiteral("sort"), QString::fromLatin1(kSortValues[_selectedSort]));
  }
  return query;
}

// ---- loads ----

QCoro::Task<void> DiscoverScreen::_loadCategories() {
  const platform::AliveToken alive = lifetime_.token();
  QCoro::Task<Json> request = services_.api.fetchCategories();
  std::optional<Json> received;
  try {
    received = co_await platform::whileAlive(alive, std::move(request));
  } catch (...) {
  }
  if (!alive) co_return;
  bool taken = received && received->is_array();
  if (taken) {
    for (const Json& category : *received) taken = taken && category.is_object();
  }
  if (taken) {
    _categories = *received;
    rebuildTabs();
    _ensureCategorySelected();
    _updateFiltersByCategory();
  }
  co_await _loadVideos();
}

void DiscoverScreen::_ensureCategorySelected() {
  if (!_categories.empty() && _selectedTypeId == 0) {
    _selectedTypeId = _getCategoryId(_categories.front());
  }
  for (RankingCategoryChip* tab : tabs_) tab->setSelected(tab->id() == _selectedTypeId);
  updateHeader();
}

void DiscoverScreen::_updateFiltersByCategory() {
  const Json* category = nullptr;
  for (const Json& each : _categories) {
    if (_getCategoryId(each) == _selectedTypeId) {
      category = &each;
      break;
    }
  }
  if (category == nullptr) return;
  const auto found = category->find("filters");
  const Json filters = found == category->end() ? Json() : *found;
  _regions = QStringList{QStringLiteral("全部")} + textsOf(filters, "areas");
  _types = QStringList{QStringLiteral("全部")} + textsOf(filters, "classes");
  _years = QStringList{QStringLiteral("全部")} + textsOf(filters, "years");
  _selectedRegion = 0;
  _selectedType = 0;
  _selectedYear = 0;
  rebuildFilterRows();
  updateHeader();
}

QCoro::Task<void> DiscoverScreen::_loadVideos() {
  const platform::AliveToken alive = lifetime_.token();
  const platform::Generation::Token token = listing_.restart();
  posterGrid_->setItems(listing_.items());
  gridArea_->verticalScrollBar()->setValue(0);
  _lastScrollOffset = 0;
  _showBackToTop = false;
  if (!_showFilters) {
    _showFilters = true;
    animateFilterPanel();
  }
  updateHeader();
  updateContent();

  const PagedListing::Outcome outcome =
      co_await listing_.receiveFirst(alive, token, requestPage(1));
  if (outcome.isStale()) co_return;
  posterGrid_->setItems(listing_.items());
  updateHeader();
  updateContent();
  if (outcome.failure) {
    emit snackBarRequested(safeErrorMessage(outcome.failure, SafeErrorKind::network));
  }
}

QCoro::Task<void> DiscoverScreen::_loadMore() {
  if (!listing_.canLoadMore()) co_return;
  const platform::AliveToken alive = lifetime_.token();
  const platform::Generation::Token token = listing_.beginNext();
  updateContent();

  const PagedListing::Outcome outcome =
      co_await listing_.receiveNext(alive, token, requestPage(listing_.requestedPage()));
  if (outcome.isStale()) co_return;
  if (!outcome.isFailed()) {
    const Json& items = listing_.items();
    const auto shown = static_cast<Json::difference_type>(
        std::min(items.size(), static_cast<size_t>(posterGrid_->count())));
    posterGrid_->appendItems(Json(items.begin() + shown, items.end()));
    updateHeader();
  }
  updateContent();
}

QCoro::Task<Json> DiscoverScreen::requestPage(int page) {
  platform::QueryParameters query = _buildFilterParams();
  query.emplace_back(QStringLiteral("page"), QString::number(page));
  query.emplace_back(QStringLiteral("limit"), QString::number(kPageSize));
  return services_.api.fetchVideosByCategoryRaw(std::move(query));
}

QCoro::Task<void> DiscoverScreen::_refreshAll() { co_await _loadCategories(); }

// ---- choices ----

void DiscoverScreen::_changeCategory(qint64 id) {
  if (id == _selectedTypeId) return;
  _selectedTypeId = id;
  for (RankingCategoryChip* tab : tabs_) tab->setSelected(tab->id() == _selectedTypeId);
  _updateFiltersByCategory();
  updateHeader();
  platform::fireAndForget(_loadVideos(), QStringLiteral("discover category"));
}

void DiscoverScreen::selectOption(int& selected, int index) {
  if (index == selected) return;
  selected = index;
  rebuildFilterRows();
  updateHeader();
  platform::fireAndForget(_loadVideos(), QStringLiteral("discover filter"));
}

void DiscoverScreen::_selectRegion(int index) { selectOption(_selectedRegion, index); }
void DiscoverScreen::_selectType(int index) { selectOption(_selectedType, index); }
void DiscoverScreen::_selectYear(int index) { selectOption(_selectedYear, index); }
void DiscoverScreen::_selectSort(int index) { selectOption(_selectedSort, index); }

// ---- scrolling ----

void DiscoverScreen::_onScroll() {
  const QScrollBar* bar = gridArea_->verticalScrollBar();
  const double offset = bar->value();
  const double previous = _lastScrollOffset;
  bool filters = _showFilters;
  if (offset < previous - bm::kDiscoverScrollStep) filters = true;
  if (offset > previous + bm::kDiscoverScrollStep) filters = false;
  const bool backToTop = offset > bm::kBackToTopOffset;
  if (filters != _showFilters || backToTop != _showBackToTop) {
    const bool panelChanged = filters != _showFilters;
    _showFilters = filters;
    _showBackToTop = backToTop;
    ++scrollStateUpdates_;
    if (panelChanged) animateFilterPanel();
    backToTop_->setVisible(_showBackToTop);
  }
  _lastScrollOffset = offset;
  if (listing_.canLoadMore() && offset >= bar->maximum() - bm::kLoadMoreDistance) {
    platform::fireAndForget(_loadMore(), QStringLiteral("discover more"));
  }
}

void DiscoverScreen::_scrollToTop() { gridArea_->verticalScrollBar()->setValue(0); }

// ---- building ----

void DiscoverScreen::_buildHeader(QVBoxLayout* layout) {
  const ThemeController& theme = services_.theme;
  auto* card = new QWidget(this);
  card->setObjectName(QStringLiteral("discoverHeader"));
  auto* row = new QHBoxLayout(card);
  row->setContentsMargins(bm::kPageMargin, bm::kPageHeaderTop, bm::kPageMargin,
                          bm::kPageHeaderBottom);
  row->setSpacing(bm::kPageHeaderGap);
  auto* badge = new IconButton(AppIcon::category, QString(), theme, bm::kPageIconTile,
                               bm::kPageIconTileIcon, card);
  badge->setEnabled(false);
  row->addWidget(badge);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(bm::kPageHeaderLineGap);
  auto* title = new QLabel(QStringLiteral("全部分类"), card);
  title->setObjectName(QStringLiteral("discoverTitle"));
  setThemedFont(title, theme, bm::kPageTitleSize, 800);
  setThemedLabelColor(title, theme, &DesktopThemeColors::textPrimary);
  texts->addWidget(title);
  auto* line = new QHBoxLayout;
  line->setSpacing(bm::kPagePillGap);
  browsing_ = new QLabel(card);
  browsing_->setObjectName(QStringLiteral("discoverBrowsing"));
  setThemedFont(browsing_, theme, bm::kPageSubtitleSize, 400);
  setThemedLabelColor(browsing_, theme, &DesktopThemeColors::textSecondary);
  line->addWidget(browsing_);
  countPill_ = pill(theme, QStringLiteral("discoverCountPill"), card);
  line->addWidget(countPill_);
  summaryPill_ = pill(theme, QStringLiteral("discoverSummaryPill"), card);
  line->addWidget(summaryPill_);
  line->addStretch(1);
  texts->addLayout(line);
  row->addLayout(texts, 1);
  refresh_ = new IconButton(AppIcon::refresh, QStringLiteral("刷新"), theme, bm::kPageRefreshButton,
                            bm::kPageRefreshIcon, card);
  refresh_->setObjectName(QStringLiteral("discoverRefresh"));
  connect(refresh_, &QAbstractButton::clicked, this,
          [this] { platform::fireAndForget(_refreshAll(), QStringLiteral("discover refresh")); });
  row->addWidget(refresh_);
  layout->addWidget(card);
}

void DiscoverScreen::_buildCategoryTabs(QVBoxLayout* layout) {
  tabsArea_ = new QScrollArea(this);
  tabsArea_->setObjectName(QStringLiteral("discoverTabs"));
  tabsArea_->setFrameShape(QFrame::NoFrame);
  tabsArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  tabsArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  tabsArea_->setFixedHeight(bm::kDiscoverTabsHeight);
  tabsArea_->setStyleSheet(QStringLiteral("background: transparent;"));
  layout->addWidget(tabsArea_);
  rebuildTabs();
}

void DiscoverScreen::rebuildTabs() {
  tabs_.clear();
  auto* strip = new QWidget;
  auto* row = new QHBoxLayout(strip);
  row->setContentsMargins(bm::kPageMargin, bm::kDiscoverTabsPaddingY, bm::kPageMargin,
                          bm::kDiscoverTabsPaddingY);
  row->setSpacing(bm::kFilterChipGap);
  int index = 0;
  for (const Json& category : _categories) {
    const qint64 id = _getCategoryId(category);
    auto* tab = new DiscoverChip(tabLabel(category), id, DiscoverChip::Look::tab, services_.theme,
                                 strip);
    tab->setObjectName(QStringLiteral("discoverTab%1").arg(index++));
    tab->setSelected(id == _selectedTypeId);
    connect(tab, &QAbstractButton::clicked, this, [this, id] { _changeCategory(id); });
    row->addWidget(tab);
    tabs_.push_back(tab);
  }
  row->addStretch(1);
  strip->adjustSize();
  if (QWidget* old = tabsArea_->takeWidget()) old->deleteLater();
  tabsArea_->setWidget(strip);
}

void DiscoverScreen::_buildFilterBar(QVBoxLayout* layout) {
  filterPanel_ = new QWidget(this);
  filterPanel_->setObjectName(QStringLiteral("discoverFilterPanel"));
  auto* panel = new QVBoxLayout(filterPanel_);
  panel->setContentsMargins(0, 0, 0, 0);
  filterAnimation_ = new QPropertyAnimation(filterPanel_, "maximumHeight", this);
  filterAnimation_->setDuration(bm::kDiscoverFilterMs);
  filterAnimation_->setEasingCurve(QEasingCurve::OutCubic);
  layout->addWidget(filterPanel_);
  rebuildFilterRows();
}

// A row: a label of fixed width (icon and name) at the top left, then the
// option chips, which wrap onto further lines when the row is too narrow.
QWidget* DiscoverScreen::_buildFilterRow(AppIcon icon, const QString& key, const QString& label,
                                         const QStringList& options,
                                         void (DiscoverScreen::*select)(int), int selected) {
  auto* rowWidget = new QWidget;
  rowWidget->setObjectName(QStringLiteral("discoverRow_") + key);
  auto* row = new QHBoxLayout(rowWidget);
  row->setContentsMargins(bm::kPageMargin, bm::kDiscoverRowPaddingY, bm::kPageMargin,
                          bm::kDiscoverRowPaddingY);
  row->setSpacing(bm::kFilterChipGap);
  auto* nameBox = new QWidget(rowWidget);
  nameBox->setObjectName(QStringLiteral("discoverRowLabel_") + key);
  nameBox->setMinimumWidth(bm::kDiscoverRowLabelWidth);
  nameBox->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  auto* nameRow = new QHBoxLayout(nameBox);
  nameRow->setContentsMargins(0, 0, 0, 0);
  nameRow->setSpacing(bm::kDiscoverRowIconGap);
  auto* glyph = new QLabel(nameBox);
  glyph->setObjectName(QStringLiteral("discoverRowIcon_") + key);
  setThemedIcon(glyph, services_.theme, icon, &DesktopThemeColors::textSecondary,
                bm::kDiscoverRowIconSize);
  nameRow->addWidget(glyph);
  auto* name = new QLabel(label, nameBox);
  setThemedFont(name, services_.theme, bm::kDiscoverRowLabelSize, 600);
  setThemedLabelColor(name, services_.theme, &DesktopThemeColors::textSecondary);
  nameRow->addWidget(name);
  nameRow->addStretch(1);
  // The label stands level with the first line of chips.
  row->addWidget(nameBox, 0, Qt::AlignTop);
  auto* chips = new QWidget(rowWidget);
  chips->setObjectName(QStringLiteral("discoverRowChips_") + key);
  auto* flow = new FlowLayout(chips, bm::kFilterChipGap);
  flow->setContentsMargins(0, 0, 0, 0);
  for (int index = 0; index < options.size(); ++index) {
    auto* chip = new DiscoverChip(options[index], index, DiscoverChip::Look::filter,
                                  services_.theme, chips);
    chip->setObjectName(QStringLiteral("discoverChip_%1_%2").arg(key).arg(index));
    chip->setSelected(index == selected);
    connect(chip, &QAbstractButton::clicked, this, [this, select, index] { (this->*select)(index); });
    flow->addWidget(chip);
    // As tall as the first line of chips, the icon and the text centred on it.
    if (index == 0) nameBox->setMinimumHeight(chip->sizeHint().height());
  }
  row->addWidget(chips, 1);
  return rowWidget;
}

// The height the rows take at the page's width (the panel spans it): wrapped
// chips make a row taller.
int DiscoverScreen::filterRowsHeight() const {
  return filterRows_->hasHeightForWidth() ? filterRows_->heightForWidth(width())
                                          : filterRows_->sizeHint().height();
}

void DiscoverScreen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (_showFilters && filterAnimation_->state() != QAbstractAnimation::Running) {
    filterPanel_->setMaximumHeight(filterRowsHeight());
  }
}

void DiscoverScreen::rebuildFilterRows() {
  if (filterRows_ != nullptr) filterRows_->deleteLater();
  filterRows_ = new QWidget(filterPanel_);
  auto* rows = new QVBoxLayout(filterRows_);
  rows->setContentsMargins(0, bm::kDiscoverRowsTop, 0, bm::kDiscoverRowsBottom);
  rows->setSpacing(bm::kDiscoverRowGap);
  rows->addWidget(_buildFilterRow(AppIcon::dragArrows, QStringLiteral("sort"), QStringLiteral("排序"), _sortOptions,
                                  &DiscoverScreen::_selectSort, _selectedSort));
  if (_regions.size() > 1) {
    rows->addWidget(_buildFilterRow(AppIcon::openInBrowser, QStringLiteral("region"), QStringLiteral("地区"), _regions,
                                    &DiscoverScreen::_selectRegion, _selectedRegion));
  }
  if (_types.size() > 1) {
    rows->addWidget(_buildFilterRow(AppIcon::category, QStringLiteral("type"), QStringLiteral("类型"), _types,
                                    &DiscoverScreen::_selectType, _selectedType));
  }
  if (_years.size() > 1) {
    rows->addWidget(_buildFilterRow(AppIcon::calendar, QStringLiteral("year"), QStringLiteral("年代"), _years,
                                    &DiscoverScreen::_selectYear, _selectedYear));
  }
  filterPanel_->layout()->addWidget(filterRows_);
  if (_showFilters && filterAnimation_->state() != QAbstractAnimation::Running) {
    filterPanel_->setMaximumHeight(filterRowsHeight());
  }
}

void DiscoverScreen::animateFilterPanel() {
  filterAnimation_->stop();
  filterAnimation_->setStartValue(filterPanel_->height());
  filterAnimation_->setEndValue(_showFilters ? filterRowsHeight() : 0);
  filterAnimation_->start();
}

void DiscoverScreen::_buildContent(QVBoxLayout* layout) {
  const ThemeController& theme = services_.theme;
  content_ = new QStackedWidget(this);
  loadingGrid_ = new LoadingTiles(theme, content_);
  content_->addWidget(loadingGrid_);

  auto* emptyState = new StateView(QStringLiteral("discoverEmpty"), content_, 1, 2);
  emptyState_ = emptyState;
  auto* film = new IconButton(AppIcon::film, QString(), theme, bm::kPageEmptyIcon,
                              bm::kEmptyIconSize, emptyState);
  film->setEnabled(false);
  emptyState->addPart(film);
  auto* none = new QLabel(QStringLiteral("暂无视频"), emptyState);
  setThemedFont(none, theme, bm::kDiscoverEmptyTextSize, 500);
  setThemedLabelColor(none, theme, &DesktopThemeColors::textSecondary);
  emptyState->addPart(none);
  emptyState->addRetry(QStringLiteral("重试"), QStringLiteral("discoverRetry"), [this] {
    platform::fireAndForget(_loadVideos(), QStringLiteral("discover retry"));
  });
  content_->addWidget(emptyState_);

  gridArea_ = new PullToRefreshArea(theme, [this] { return _loadVideos(); }, content_);
  gridArea_->setObjectName(QStringLiteral("discoverGrid"));
  gridArea_->setWidgetResizable(true);
  posterGrid_ = new LazyPosterGrid(
      gridShape(),
      [this](const Json& video, int index, QWidget* parent) -> QWidget* {
        auto* card = new VideoCard(
            video, [this, video] { if (onOpenVideo_) onOpenVideo_(video); }, services_.theme,
            services_.images, parent);
        card->setObjectName(QStringLiteral("discoverTile%1").arg(index));
        return card;
      },
      nullptr);
  footer_ = new QWidget;
  auto* footerRow = new QHBoxLayout(footer_);
  footerRow->addStretch(1);
  moreSpinner_ = new ProgressSpinner(theme, bm::kDiscoverMoreSpinner, footer_);
  moreSpinner_->setObjectName(QStringLiteral("discoverMoreSpinner"));
  footerRow->addWidget(moreSpinner_);
  auto* end = new QLabel(QStringLiteral("—— 已经到底了 ——"), footer_);
  end->setObjectName(QStringLiteral("discoverEnd"));
  setThemedLabelColor(end, theme, &DesktopThemeColors::textHint);
  endMarker_ = end;
  footerRow->addWidget(end);
  footerRow->addStretch(1);
  posterGrid_->setFooter(footer_);
  gridArea_->setWidget(posterGrid_);
  content_->addWidget(gridArea_);
  const auto showRange = [this] {
    posterGrid_->showRange(gridArea_->verticalScrollBar()->value(),
                           gridArea_->viewport()->height());
  };
  connect(gridArea_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this, showRange] {
    showRange();
    _onScroll();
  });
  connect(gridArea_->verticalScrollBar(), &QScrollBar::rangeChanged, this, showRange);

  backToTop_ = new DiscoverBackToTopButton(gridArea_);
  backToTop_->setObjectName(QStringLiteral("discoverBackToTop"));
  backToTop_->hide();
  connect(backToTop_, &QAbstractButton::clicked, this, [this] { _scrollToTop(); });
  layout->addWidget(content_, 1);
}

void DiscoverScreen::updateHeader() {
  const QString name = _getCategoryName(_selectedTypeId);
  browsing_->setText(QStringLiteral("正在浏览 ") + (name.isEmpty() ? QStringLiteral("全部分类") : name));
  countPill_->setText(QString::number(listing_.items().size()) + QStringLiteral(" 部内容"));
  summaryPill_->setText(_selectedFilterSummary());
  refresh_->setEnabled(!listing_.isLoading());
}

void DiscoverScreen::updateContent() {
  const Json& videos = listing_.items();
  const bool loadingMore = listing_.isLoadingMore();
  if (listing_.isLoading() && videos.empty()) {
    content_->setCurrentWidget(loadingGrid_);
  } else if (!videos.empty()) {
    content_->setCurrentWidget(gridArea_);
    moreSpinner_->setVisible(loadingMore);
    endMarker_->setVisible(!listing_.hasMore() && !loadingMore);
    footer_->setVisible(loadingMore || !listing_.hasMore());
    posterGrid_->showRange(gridArea_->verticalScrollBar()->value(),
                           gridArea_->viewport()->height());
  } else {
    content_->setCurrentWidget(emptyState_);
  }
  backToTop_->setVisible(_showBackToTop && content_->currentWidget() == gridArea_);
}

}  // namespace vorn
