#include "app/features/search/search_results_view.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/services/api/api_service.h"
#include "app/services/cache/network_image_cache.h"
#include "app/theme/app_icons.h"
#include "app/theme/browse_colors.h"
#include "app/theme/search_metrics.h"
#include "app/theme/theme_controller.h"
#include "app/theme/themed_widget.h"
#include "app/ui/themed_combo_box.h"
#include "app/utils/json_text.h"
#include "app/utils/safe_error.h"
#include "app/ui/browse_glyphs.h"
#include "app/ui/flow_layout.h"
#include "app/ui/progress_spinner.h"
#include "app/features/account/rotate_captcha_dialog.h"
#include "app/features/search/search_chip.h"
#include "app/ui/search_glyphs.h"
#include "app/features/search/search_results_rules.h"
#include "app/ui/video_card.h"
#include "app/ui/plain_text_label.h"
#include "app/ui/state_view.h"
#include "platform/async/alive_token.h"
#include "platform/async/fire_and_forget.h"
#include "platform/core/errors.h"
#include "platform/core/json.h"

namespace vorn {

namespace sm = metrics::search;

namespace {

constexpr int kSearchRefusedForCaptcha = 4001;
const char* const kRelevance = "relevance";

// A fixed box holding one glyph.
class GlyphBox : public QWidget {
 public:
  GlyphBox(SearchGlyph glyph, QColor color, int size, QWidget* parent)
      : QWidget(parent), glyph_(glyph), color_(color) {
    setFixedSize(size, size);
  }
  void setColor(const QColor& color) {
    color_ = color;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    paintSearchGlyph(painter, glyph_, QRectF(rect()), color_);
  }

 private:
  SearchGlyph glyph_;
  QColor color_;
};

// The search for the view's state, as a task built outside any co_await.
QCoro::Task<Json> searchPage(ApiService& api, QString query, int page,
                             std::optional<QString> token, ApiSearchOptions options) {
  return api.search(std::move(query), page, std::move(token), std::move(options));
}

// The dialog's verify step: the token bought by a solved captcha.
QCoro::Task<Json> verifySearchCaptchaAnswer(ApiService* api, QString captchaId, int angle,
                                            Json track) {
  QCoro::Task<Json> verifying = api->verifySearchCaptcha(angle, std::move(captchaId),
                                                         std::move(track));
  const Json data = co_await std::move(verifying);
  QString token;
  if (data.is_object()) {
    if (const auto found = data.find("search_token"); found != data.end()) {
      token = jsonTextForm(*found).value_or(QString());
    }
  }
  if (token.isEmpty()) throw platform::Error(QStringLiteral("验证失败，请重试"));
  co_return Json(token.toStdString());
}

QCoro::Task<std::optional<Json>> promptForCaptcha(
    const SearchResultsCaptchaPrompt& prompt, QWidget* host, RotateCaptchaModel captcha,
    std::function<QCoro::Task<Json>(QString, int, Json)> verify) {
  return prompt(host, std::move(captcha), std::move(verify));
}

// The history block's delete icon: a flat bin that fills on hover.
class DeleteHistoryButton : public QAbstractButton {
 public:
  DeleteHistoryButton(const ThemeController& theme, QWidget* parent)
      : QAbstractButton(parent), theme_(theme) {
    setToolTip(QStringLiteral("清空搜索历史"));
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sm::kClearHistoryButton, sm::kClearHistoryButton);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const double inset = (sm::kClearHistoryButton - sm::kClearHistoryIcon) / 2.0;
    paintSearchGlyph(
        painter, SearchGlyph::deleteBin,
        QRectF(inset, inset, sm::kClearHistoryIcon, sm::kClearHistoryIcon),
        underMouse() ? theme_.theme().colors.textPrimary : theme_.theme().colors.textSecondary);
  }
  void enterEvent(QEnterEvent* event) override {
    update();
    QAbstractButton::enterEvent(event);
  }
  void leaveEvent(QEvent* event) override {
    update();
    QAbstractButton::leaveEvent(event);
  }

 private:
  const ThemeController& theme_;
};

}  // namespace

namespace search_results_detail {

// The tile after the last result while more may exist: a progress ring while
// loading, else a refresh glyph over "加载更多".
class LoadMoreTile : public QAbstractButton {
 public:
  LoadMoreTile(const ThemeController& theme, QWidget* parent)
      : QAbstractButton(parent), theme_(theme) {
    setObjectName(QStringLiteral("searchLoadMore"));
    setCursor(Qt::PointingHandCursor);
    spinner_ = new ProgressSpinner(theme, sm::kSpinnerSize, this);
    spinner_->hide();
  }

  void setLoading(bool loading) {
    loading_ = loading;
    spinner_->setVisible(loading);
    update();
  }

 protected:
  void resizeEvent(QResizeEvent*) override {
    spinner_->move((width() - spinner_->width()) / 2, (height() - spinner_->height()) / 2);
  }
  void paintEvent(QPaintEvent*) override {
    const AppThemeData& theme = theme_.theme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme.colors.surfaceVariant);
    painter.drawRoundedRect(QRectF(rect()), sm::kLoadMoreRadius, sm::kLoadMoreRadius);
    if (loading_) return;
    const double icon = sm::kLoadMoreIcon;
    AppIcons::paint(
        painter, AppIcon::refresh,
        QRectF((width() - icon) / 2, height() / 2.0 - icon - sm::kLoadMoreGap, icon, icon),
        theme.colors.textSecondary);
    painter.setFont(theme.font(sm::kLoadMoreTextSize, 500));
    painter.setPen(theme.colors.textSecondary);
    painter.drawText(QRectF(0, height() / 2.0 + sm::kLoadMoreGap, width(), sm::kLoadMoreTextHeight),
                     Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("加载更多"));
  }

 private:
  const ThemeController& theme_;
  ProgressSpinner* spinner_ = nullptr;
  bool loading_ = false;
};

// The result cards and the load-more tile in columns of about 180, 20 from
// the edges, 16 between columns and 20 between rows, tiles at 0.7.
class ResultsGrid : public QWidget {
 public:
  using BuildCard = std::function<QWidget*(int index, QWidget* parent)>;

  ResultsGrid(const ThemeController& theme, BuildCard buildCard, QWidget* parent)
      : QWidget(parent), buildCard_(std::move(buildCard)) {
    setObjectName(QStringLiteral("searchResultsGrid"));
    loadMore_ = new LoadMoreTile(theme, this);
    loadMore_->hide();
  }

  LoadMoreTile* loadMoreTile() const { return loadMore_; }
  int columns() const { return SearchResultsView::columnsFor(width()); }

  void setCount(int count) {
    // Old cards may be handling the click that led here.
    for (QWidget* card : cards_) {
      card->hide();
      card->deleteLater();
    }
    cards_.clear();
    for (int index = 0; index < count; ++index) {
      QWidget* card = buildCard_(index, this);
      card->show();
      cards_.push_back(card);
    }
    relayout();
  }

  void setLoadMore(bool shown, bool loading) {
    loadMore_->setVisible(shown);
    loadMore_->setLoading(loading);
    relayout();
  }

 protected:
  void resizeEvent(QResizeEvent*) override { relayout(); }

 private:
  void relayout() {
    const int columnCount = columns();
    const int inner = std::max(0, width() - 2 * sm::kResultsMargin);
    const int tileWidth =
        std::max(1, (inner - (columnCount - 1) * sm::kResultsColumnGap) / columnCount);
    const int tileHeight = static_cast<int>(std::lround(tileWidth / sm::kResultsTileRatio));
    const int tiles = static_cast<int>(cards_.size()) + (loadMore_->isHidden() ? 0 : 1);
    for (int index = 0; index < tiles; ++index) {
      QWidget* tile = index < static_cast<int>(cards_.size()) ? cards_[index] : loadMore_;
      const int row = index / columnCount;
      const int column = index % columnCount;
      tile->setGeometry(sm::kResultsMargin + column * (tileWidth + sm::kResultsColumnGap),
                        sm::kResultsMargin + row * (tileHeight + sm::kResultsRowGap), tileWidth,
                        tileHeight);
    }
    const int rows = (tiles + columnCount - 1) / columnCount;
    setMinimumHeight(2 * sm::kResultsMargin + rows * tileHeight +
                     std::max(0, rows - 1) * sm::kResultsRowGap);
  }

  BuildCard buildCard_;
  std::vector<QWidget*> cards_;
  LoadMoreTile* loadMore_ = nullptr;
};

}  // namespace search_results_detail

using search_results_detail::ResultsGrid;

SearchResultsView::SearchResultsView(SearchResultsInputs inputs, SearchResultsServices services,
                                     QWidget* parent)
    : QWidget(parent),
      inputs_(std::move(inputs)),
      services_(std::move(services)),
      results_(std::make_unique<Json>(Json::array())),
      categories_(std::make_unique<Json>(Json::array())),
      sort_(QString::fromLatin1(kRelevance)) {
  setObjectName(QStringLiteral("searchResultsView"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  buildHeader(layout);
  buildBody(layout);
  render();
  platform::fireAndForget(loadCategories(), QStringLiteral("search categories"));
  startLoad();
}

SearchResultsView::~SearchResultsView() { lifetime_.end(); }

const Json& SearchResultsView::results() const { return *results_; }
const Json& SearchResultsView::categories() const { return *categories_; }

bool SearchResultsView::isFilterActive() const {
  return type_ || year_ || area_ || sort_ != QLatin1String(kRelevance);
}

int SearchResultsView::columnsFor(int width) {
  return std::clamp(width / sm::kResultsColumnWidth, sm::kResultsMinColumns,
                    sm::kResultsMaxColumns);
}

int SearchResultsView::columns() const { return grid_->columns(); }

// ---- loading -------------------------------------------------------------

QCoro::Task<void> SearchResultsView::loadCategories() {
  const platform::AliveToken alive = lifetime_.token();
  QCoro::Task<Json> fetching = services_.api->fetchCategories();
  const Json reply = co_await std::move(fetching);
  if (!alive) co_return;
  *categories_ = searchCategoriesOf(reply);
  fillTypeFilter();
}

void SearchResultsView::startLoad() {
  platform::fireAndForget(loadResults(), QStringLiteral("search results"));
}

QCoro::Task<void> SearchResultsView::loadResults() {
  if (loading_ || !hasMore_) co_return;
  const platform::AliveToken alive = lifetime_.token();
  const platform::Generation::Token generation = loads_.next();
  loading_ = true;
  error_.reset();
  render();
  ApiSearchOptions options;
  if (type_) options.typeIds << QString::number(*type_);
  if (year_) options.years << *year_;
  if (area_) options.areas << *area_;
  options.sort = sort_;
  options.limit = sm::kResultsPageSize;
  const int page = page_;
  Json reply;
  std::exception_ptr failure;
  try {
    QCoro::Task<Json> searching = searchPage(*services_.api, inputs_.query, page,
                                             *services_.searchToken, std::move(options));
    reply = co_await std::move(searching);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!alive || !loads_.isCurrent(generation)) co_return;  // gone, or a reset took over
  loading_ = false;
  if (failure) {
    error_ = safeErrorMessage(failure, SafeErrorKind::network);
    render();
    co_return;
  }
  if (reply.is_object() && reply.contains("error")) {
    const Json& code = reply["error"];
    if (code.is_number() && code.get<double>() == kSearchRefusedForCaptcha) {
      services_.searchToken->reset();
      render();
      platform::fireAndForget(showCaptchaDialog(), QStringLiteral("search captcha"));
      co_return;
    }
    error_ = safeErrorMessage(std::make_exception_ptr(platform::Error("search failed")),
                              SafeErrorKind::network);
    render();
    co_return;
  }
  lastLoadedPage_ = page;
  applyBatch(searchBatchOf(reply));
}

void SearchResultsView::applyBatch(const Json& batch) {
  if (page_ == 1) {
    *results_ = batch;
  } else {
    for (const Json& item : batch) results_->push_back(item);
  }
  *results_ = sortSearchResults(*results_, inputs_.query);
  hasMore_ = static_cast<int>(batch.size()) == sm::kResultsPageSize;
  renderResults();
  render();
}

QCoro::Task<void> SearchResultsView::showCaptchaDialog() {
  if (captchaBusy_) co_return;
  captchaBusy_ = true;
  render();
  const platform::AliveToken alive = lifetime_.token();
  std::optional<Json> closedWith;
  std::exception_ptr failure;
  try {
    QCoro::Task<Json> fetching = services_.api->getRotateCaptcha();
    const Json data = co_await std::move(fetching);
    if (!alive) co_return;
    RotateCaptchaModel captcha = RotateCaptchaModel::fromJson(data);
    ApiService* api = services_.api;
    std::function<QCoro::Task<Json>(QString, int, Json)> verify =
        [api](QString id, int angle, Json track) {
          return verifySearchCaptchaAnswer(api, std::move(id), angle, std::move(track));
        };
    SearchResultsCaptchaPrompt prompt = services_.captchaPrompt;
    if (!prompt) {
      const ThemeController* theme = services_.theme;
      prompt = [theme, api](QWidget* host, RotateCaptchaModel model,
                            std::function<QCoro::Task<Json>(QString, int, Json)> check) {
        return showRotateCaptchaDialog(host, *theme, *api, std::move(model), std::move(check));
      };
    }
    QCoro::Task<std::optional<Json>> asking =
        promptForCaptcha(prompt, window(), std::move(captcha), std::move(verify));
    closedWith = co_await std::move(asking);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!alive) co_return;
  captchaBusy_ = false;
  if (failure) {
    error_ = safeErrorMessage(failure, SafeErrorKind::validation);
    render();
    co_return;
  }
  const QString token =
      closedWith ? jsonTextForm(*closedWith).value_or(QString()) : QString();
  if (token.isEmpty()) {
    render();
    co_return;
  }
  *services_.searchToken = token;
  page_ = 1;
  lastLoadedPage_ = 0;
  *results_ = Json::array();
  error_.reset();
  renderResults();
  loading_ = false;
  loads_.next();  // a load still running for the old token is dropped
  startLoad();
}

// ---- user actions --------------------------------------------------------

void SearchResultsView::setQuery(const QString& query) {
  if (query == inputs_.query) return;
  inputs_.query = query;
  title_->setText(QStringLiteral("搜索\"") + query + QStringLiteral("\""));
  resetAndReload();
}

void SearchResultsView::resetAndReload() {
  page_ = 1;
  lastLoadedPage_ = 0;
  *results_ = Json::array();
  hasMore_ = true;
  error_.reset();
  renderResults();
  // The running load's reply belongs to the old filters: drop it.
  loading_ = false;
  loads_.next();
  render();
  startLoad();
}

void SearchResultsView::chooseType(std::optional<qint64> type) {
  type_ = type;
  resetAndReload();
}

void SearchResultsView::chooseYear(std::optional<QString> year) {
  year_ = std::move(year);
  resetAndReload();
}

void SearchResultsView::chooseArea(std::optional<QString> area) {
  area_ = std::move(area);
  resetAndReload();
}

void SearchResultsView::chooseSort(const QString& sort) {
  sort_ = sort;
  resetAndReload();
}

void SearchResultsView::clearFilters() {
  if (!isFilterActive()) return;
  type_.reset();
  year_.reset();
  area_.reset();
  sort_ = QString::fromLatin1(kRelevance);
  resetAndReload();
}

void SearchResultsView::loadMore() {
  if (loading_) return;
  page_ = lastLoadedPage_ + 1;
  startLoad();
}

void SearchResultsView::retry() {
  error_.reset();
  page_ = 1;
  startLoad();
}

// ---- drawing -------------------------------------------------------------

void SearchResultsView::buildHeader(QVBoxLayout* layout) {
  const ThemeController& theme = *services_.theme;
  auto* header = new QWidget(this);
  header->setObjectName(QStringLiteral("searchResultsHeader"));
  auto* column = new QVBoxLayout(header);
  column->setContentsMargins(sm::kResultsHeaderPadding, sm::kResultsHeaderPadding,
                             sm::kResultsHeaderPadding, sm::kResultsHeaderPadding / 2);
  column->setSpacing(sm::kResultsHeaderSpacing);

  auto* titleRow = new QHBoxLayout;
  titleRow->setSpacing(sm::kResultsTitleGap);
  titleRow->addWidget(new GlyphBox(SearchGlyph::search, QColor::fromRgba(browse_colors::kAccent),
                                   sm::kResultsTitleGlyph, header));
  title_ = plainTextLabel(QStringLiteral("搜索\"") + inputs_.query + QStringLiteral("\""), header);
  title_->setObjectName(QStringLiteral("searchResultsTitle"));
  setThemedFont(title_, theme, sm::kResultsTitleSize, 700);
  setThemedLabelColor(title_, theme, &DesktopThemeColors::textPrimary);
  titleRow->addWidget(title_, 1);
  column->addLayout(titleRow);

  keywordBlocks_ = new QWidget(header);
  keywordBlocks_->setObjectName(QStringLiteral("searchResultsKeywords"));
  auto* blocks = new QVBoxLayout(keywordBlocks_);
  blocks->setContentsMargins(0, 0, 0, 0);
  column->addWidget(keywordBlocks_);
  fillKeywordBlocks();
  column->addWidget(buildFilters());
  layout->addWidget(header);
  auto* line = new QFrame(this);
  line->setFixedHeight(sm::kResultsHeaderLineHeight);
  setThemedStyleSheet(line, *services_.theme, [](const AppThemeData& now) {
    return QStringLiteral("background: %1;").arg(now.colors.surfaceVariant.name(QColor::HexArgb));
  });
  layout->addWidget(line);
}

// The hot and history blocks, built again when either list changes.
void SearchResultsView::fillKeywordBlocks() {
  const ThemeController& theme = *services_.theme;
  auto* column = static_cast<QVBoxLayout*>(keywordBlocks_->layout());
  // A chip or the delete icon may be handling the click that led here.
  for (QObject* child : keywordBlocks_->children()) {
    if (child->isWidgetType()) {
      static_cast<QWidget*>(child)->hide();
      child->deleteLater();
    }
  }
  while (QLayoutItem* item = column->takeAt(0)) delete item;
  QWidget* header = keywordBlocks_;
  const auto addBlock = [&](const QString& heading, const QStringList& words, int limit,
                            const QString& chipName, QWidget* trailing) {
    auto* headingRow = new QHBoxLayout;
    auto* label = plainTextLabel(heading, header);
    setThemedFont(label, theme, sm::kResultsBlockHeadingSize, 600);
    setThemedLabelColor(label, theme, &DesktopThemeColors::textSecondary);
    headingRow->addWidget(label);
    headingRow->addStretch(1);
    if (trailing) headingRow->addWidget(trailing);
    column->addLayout(headingRow);
    auto* chips = new QWidget(header);
    auto* flow = new FlowLayout(chips, sm::kResultsChipSpacing);
    for (int index = 0; index < std::min<int>(limit, words.size()); ++index) {
      const QString word = words[index];
      auto* chip = new SearchChip(word, std::nullopt, std::nullopt, theme, chips);
      chip->setObjectName(chipName.arg(index));
      connect(chip, &QAbstractButton::clicked, this, [this, word] {
        if (inputs_.onSearch) inputs_.onSearch(word);
      });
      flow->addWidget(chip);
    }
    column->addWidget(chips);
  };
  if (!inputs_.hotKeywords.isEmpty()) {
    addBlock(QStringLiteral("🔥 热门搜索"), inputs_.hotKeywords, sm::kHotChips,
             QStringLiteral("searchResultsHot%1"), nullptr);
  }
  if (!inputs_.searchHistory.isEmpty()) {
    auto* clear = new DeleteHistoryButton(theme, header);
    clear->setObjectName(QStringLiteral("searchResultsClearHistory"));
    connect(clear, &QAbstractButton::clicked, this, [this] {
      if (inputs_.onClearHistory) inputs_.onClearHistory();
    });
    addBlock(QStringLiteral("🕐 搜索历史"), inputs_.searchHistory, sm::kHistoryChips,
             QStringLiteral("searchResultsHistory%1"), clear);
  }
}

void SearchResultsView::setSearchHistory(const QStringList& history) {
  if (history == inputs_.searchHistory) return;
  inputs_.searchHistory = history;
  fillKeywordBlocks();
}

void SearchResultsView::setHotKeywords(const QStringList& words) {
  if (words == inputs_.hotKeywords) return;
  inputs_.hotKeywords = words;
  fillKeywordBlocks();
}

QWidget* SearchResultsView::buildFilters() {
  const ThemeController& theme = *services_.theme;
  auto* row = new QWidget(this);
  row->setObjectName(QStringLiteral("searchFilters"));
  auto* flow = new FlowLayout(row, sm::kFilterSpacing);
  flow->addWidget(new GlyphBox(SearchGlyph::filter, QColor::fromRgba(browse_colors::kAccent),
                               sm::kFilterGlyph, row));
  const auto makeBox = [&](const char* name, const QString& hint) {
    auto* box = new ThemedComboBox(theme, row);
    box->setObjectName(QString::fromLatin1(name));
    if (!hint.isEmpty()) box->setPlaceholderText(hint);
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    flow->addWidget(box);
    return box;
  };
  typeBox_ = makeBox("searchTypeFilter", QStringLiteral("类型"));
  fillTypeFilter();
  connect(typeBox_, &QComboBox::activated, this, [this](int index) {
    const QVariant value = typeBox_->itemData(index);
    chooseType(value.isValid() ? std::optional<qint64>(value.toLongLong()) : std::nullopt);
  });

  yearBox_ = makeBox("searchYearFilter", QStringLiteral("年份"));
  yearBox_->addItem(QStringLiteral("全部年份"));
  const int year = services_.currentYear ? services_.currentYear() : QDate::currentDate().year();
  for (const QString& entry : searchYearOptions(year)) yearBox_->addItem(entry, entry);
  connect(yearBox_, &QComboBox::activated, this, [this](int index) {
    const QVariant value = yearBox_->itemData(index);
    chooseYear(value.isValid() ? std::optional<QString>(value.toString()) : std::nullopt);
  });

  areaBox_ = makeBox("searchAreaFilter", QStringLiteral("地区"));
  areaBox_->addItem(QStringLiteral("全部地区"));
  for (const QString& entry : searchAreaOptions()) areaBox_->addItem(entry, entry);
  connect(areaBox_, &QComboBox::activated, this, [this](int index) {
    const QVariant value = areaBox_->itemData(index);
    chooseArea(value.isValid() ? std::optional<QString>(value.toString()) : std::nullopt);
  });

  sortBox_ = makeBox("searchSortFilter", QString());
  for (const auto& [value, label] : searchSortOptions()) sortBox_->addItem(label, value);
  connect(sortBox_, &QComboBox::activated, this,
          [this](int index) { chooseSort(sortBox_->itemData(index).toString()); });

  auto* clear = new QPushButton(QStringLiteral("清除筛选"), row);
  clear->setObjectName(QStringLiteral("searchClearFilters"));
  clear->setProperty("buttonRole", QStringLiteral("text"));
  setThemedIcon(clear, theme, AppIcon::close, &DesktopThemeColors::textSecondary, sm::kSmallIcon);
  connect(clear, &QAbstractButton::clicked, this, [this] { clearFilters(); });
  flow->addWidget(clear);
  clearFiltersButton_ = clear;
  return row;
}

void SearchResultsView::fillTypeFilter() {
  if (typeBox_ == nullptr) return;
  typeBox_->clear();
  typeBox_->addItem(QStringLiteral("全部类型"));
  for (const Json& category : *categories_) {
    typeBox_->addItem(searchCategoryLabel(category),
                      QVariant::fromValue(searchCategoryId(category).value_or(0)));
  }
  render();
}

void SearchResultsView::buildBody(QVBoxLayout* layout) {
  const ThemeController& theme = *services_.theme;
  const AppThemeData& data = theme.theme();
  body_ = new QStackedWidget(this);
  body_->setObjectName(QStringLiteral("searchResultsBody"));

  loadingPage_ = new QWidget(body_);
  loadingPage_->setObjectName(QStringLiteral("searchResultsLoading"));
  auto* loadingColumn = new QVBoxLayout(loadingPage_);
  loadingColumn->addStretch(1);
  loadingColumn->addWidget(new ProgressSpinner(theme, sm::kSpinnerSize, loadingPage_), 0,
                           Qt::AlignHCenter);
  loadingColumn->addStretch(1);
  body_->addWidget(loadingPage_);

  gridPage_ = new QScrollArea(body_);
  auto* scroll = static_cast<QScrollArea*>(gridPage_);
  scroll->setObjectName(QStringLiteral("searchResultsScroll"));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->viewport()->setAutoFillBackground(false);
  grid_ = new ResultsGrid(
      theme,
      [this](int index, QWidget* parent) -> QWidget* {
        const Json video = (*results_)[static_cast<std::size_t>(index)];
        auto* card = new VideoCard(
            video,
            [this, video] {
              if (inputs_.onOpenVideo) inputs_.onOpenVideo(video);
            },
            *services_.theme, *services_.images, parent);
        card->setObjectName(QStringLiteral("searchResult%1").arg(index));
        return card;
      },
      nullptr);
  connect(grid_->loadMoreTile(), &QAbstractButton::clicked, this, [this] { loadMore(); });
  scroll->setWidget(grid_);
  grid_->setAutoFillBackground(false);  // the page's background shows through
  scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
  body_->addWidget(gridPage_);

  emptyPage_ = new QWidget(body_);
  emptyPage_->setObjectName(QStringLiteral("searchResultsEmpty"));
  auto* emptyColumn = new QVBoxLayout(emptyPage_);
  emptyColumn->addStretch(1);
  auto* emptyGlyph = new GlyphBox(SearchGlyph::searchOff, data.colors.textHint, sm::kEmptyIconSize, emptyPage_);
  bindToTheme(emptyGlyph, theme, QStringLiteral("glyph"),
              [emptyGlyph](const AppThemeData& now) { emptyGlyph->setColor(now.colors.textHint); });
  emptyColumn->addWidget(emptyGlyph, 0, Qt::AlignHCenter);
  auto* none = new QLabel(QStringLiteral("未找到相关视频"), emptyPage_);
  none->setObjectName(QStringLiteral("searchResultsEmptyText"));
  setThemedLabelColor(none, theme, &DesktopThemeColors::textSecondary);
  emptyColumn->addWidget(none, 0, Qt::AlignHCenter);
  emptyColumn->addStretch(1);
  body_->addWidget(emptyPage_);

  auto* errorPage = new StateView(QStringLiteral("searchResultsError"), body_);
  errorPage_ = errorPage;
  errorPage->addPart(new GlyphBox(SearchGlyph::errorCircle,
                                  QColor::fromRgba(browse_colors::kHeatOrange), sm::kErrorIconSize,
                                  errorPage));
  errorText_ = plainTextLabel(QString(), errorPage);
  errorText_->setObjectName(QStringLiteral("searchResultsErrorText"));
  setThemedLabelColor(errorText_, theme, &DesktopThemeColors::textSecondary);
  errorPage->addPart(errorText_);
  errorPage->addRetry(QStringLiteral("重试"), QStringLiteral("searchRetry"), [this] { retry(); });
  body_->addWidget(errorPage_);

  layout->addWidget(body_, 1);
}

void SearchResultsView::renderResults() {
  grid_->setCount(static_cast<int>(results_->size()));
}

void SearchResultsView::render() {
  if (body_ == nullptr) return;  // still being built
  if (clearFiltersButton_) clearFiltersButton_->setVisible(isFilterActive());
  if (typeBox_) {
    const int index = type_ ? typeBox_->findData(QVariant::fromValue(*type_)) : -1;
    typeBox_->setCurrentIndex(index);
  }
  if (yearBox_) yearBox_->setCurrentIndex(year_ ? yearBox_->findData(*year_) : -1);
  if (areaBox_) areaBox_->setCurrentIndex(area_ ? areaBox_->findData(*area_) : -1);
  if (sortBox_) sortBox_->setCurrentIndex(sortBox_->findData(sort_));
  grid_->setLoadMore(hasMore_, loading_);
  // A search that waits for the captcha's answer is still under way: the body
  // under the dialog never says that nothing was found.
  if ((loading_ || captchaBusy_) && results_->empty()) {
    body_->setCurrentWidget(loadingPage_);
  } else if (!results_->empty()) {
    body_->setCurrentWidget(gridPage_);
  } else if (!error_) {
    body_->setCurrentWidget(emptyPage_);
  } else {
    errorText_->setText(*error_);
    body_->setCurrentWidget(errorPage_);
  }
}

}  // namespace vorn
