#include "app/features/home/home_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <random>

#include "app/features/home/home_content.h"
#include "app/features/home/home_module_row.h"
#include "app/services/api/api_service.h"
#include "app/theme/app_icons.h"
#include "app/theme/browse_metrics.h"
#include "app/theme/theme_controller.h"
#include "app/utils/safe_error.h"
#include "app/features/home/lazy_row.h"
#include "app/ui/listenable_bool.h"
#include "app/features/home/loading_grid.h"
#include "app/ui/pull_to_refresh.h"
#include "app/ui/state_view.h"
#include "app/features/home/ranking_section.h"
#include "platform/async/fire_and_forget.h"

namespace vorn {

namespace bm = metrics::browse;

namespace {

// The band and the trend strip fill the first screenful; the module rows
// below them come one per event-loop turn after, so that no turn holds the
// GUI thread for longer than a frame.
constexpr size_t kRowsPerTurn = 1;

// A centred icon over a line of text ("暂无内容", the error message).
class IconMessage : public QWidget {
 public:
  IconMessage(AppIcon icon, const ThemeController& theme, QWidget* parent)
      : QWidget(parent), icon_(icon), theme_(theme) {
    setMinimumHeight(200);
  }
  void setText(const QString& text) {
    text_ = text;
    update();
  }
  const QString& text() const { return text_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    const AppThemeData& theme = theme_.theme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double size = bm::kEmptyIconSize;
    const QPointF c = QRectF(rect()).center();
    AppIcons::paint(painter, icon_, QRectF(c.x() - size / 2, c.y() - size, size, size),
                    theme.colors.textHint);
    painter.setFont(theme.font(15, 400));
    painter.setPen(theme.colors.textSecondary);
    painter.drawText(QRectF(0, c.y() + 12, width(), 28), Qt::AlignCenter, text_);
  }

 private:
  AppIcon icon_;
  const ThemeController& theme_;
  QString text_;
};

Json mapsOnly(const Json& list) {
  Json maps = Json::array();
  if (!list.is_array()) return maps;
  for (const Json& entry : list) {
    if (entry.is_object()) maps.push_back(entry);
  }
  return maps;
}

QCoro::Task<Json> ready(Json value) { co_return value; }

QString titleOf(const Json& module) {
  return home::pickStr(module, {"title", "name"});
}

bool isTitled(const Json& module, const QString& title) {
  return home::pickStr(module, {"title"}) == title || home::pickStr(module, {"name"}) == title;
}

}  // namespace

HomeScreen::HomeScreen(Inputs inputs, BrowseServices services, BannerMedia media, QWidget* parent)
    : QWidget(parent),
      inputs_(std::move(inputs)),
      services_(services),
      media_(std::move(media)),
      guessTitle_(QString::fromUtf8(home::kDefaultGuessTitle)) {
  setObjectName(QStringLiteral("homeScreen"));
  const ThemeController& theme = services_.theme;
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  states_ = new QStackedWidget(this);
  layout->addWidget(states_);

  // Every state can be pulled to refresh: the loading and error states too.
  const auto pullable = [this, &theme](QWidget* state, const QString& name) {
    auto* area = new PullToRefreshArea(theme, [this] { return loadData(); }, states_);
    area->setObjectName(name);
    area->setWidget(state);
    states_->addWidget(area);
    return area;
  };
  loadingView_ = new LoadingGrid(theme);
  loadingArea_ = pullable(loadingView_, QStringLiteral("homeLoadingScroll"));

  auto* errorView = new StateView(QStringLiteral("homeError"));
  errorView_ = errorView;
  auto* errorIcon = new IconMessage(AppIcon::close, theme, errorView);
  errorIcon->setObjectName(QStringLiteral("homeErrorMessage"));
  errorView->addPart(errorIcon, {});
  errorView
      ->addRetry(QStringLiteral("重试"), QStringLiteral("homeRetry"),
                 [this] { platform::fireAndForget(loadData(), QStringLiteral("home retry")); })
      ->setCursor(Qt::PointingHandCursor);
  errorArea_ = pullable(errorView_, QStringLiteral("homeErrorScroll"));

  area_ = new PullToRefreshArea(theme, [this] { return loadData(); }, states_);
  area_->setObjectName(QStringLiteral("homeScroll"));
  auto* content = new QWidget;
  content->setObjectName(QStringLiteral("homeContent"));
  contentLayout_ = new QVBoxLayout(content);
  contentLayout_->setContentsMargins(0, 0, 0, bm::kHomeBottomSpace);
  contentLayout_->setSpacing(bm::kHomeSectionGap);
  area_->setWidget(content);
  states_->addWidget(area_);

  rowFill_ = new QTimer(this);
  rowFill_->setSingleShot(true);
  rowFill_->setInterval(0);
  connect(rowFill_, &QTimer::timeout, this, [this] { addPendingRows(kRowsPerTurn); });

  showState();
  platform::fireAndForget(loadData(), QStringLiteral("home load"));
}

HomeScreen::~HomeScreen() { lifetime_.end(); }

// ---- loads ----

QCoro::Task<void> HomeScreen::loadData() {
  const platform::AliveToken alive = lifetime_.token();
  const auto generation = loads_.next();
  loading_ = true;
  errorMessage_.reset();
  showState();

  std::exception_ptr failure;
  home::HomeDocument document;
  Json latest = Json::array();
  Json rankingItems = Json::array();
  std::optional<Json> categories;
  try {
    QCoro::Task<std::optional<Json>> fetchDocument = services_.api.fetchRenrenHomepage();
    const auto fetched = co_await platform::whileAlive(alive, std::move(fetchDocument));
    if (!fetched) co_return;
    document = home::readHomeDocument(*fetched);

    // Latest and ranking (with the categories) at the same time.
    QCoro::Task<Json> latestTask = !document.latestVisible ? ready(Json::array())
                                   : document.customLatest  ? ready(*document.customLatest)
                                                            : services_.api.fetchLatestVod();
    std::optional<QCoro::Task<Json>> rankingTask;
    std::optional<QCoro::Task<Json>> categoriesTask;
    if (document.rankingVisible) {
      const std::optional<qint64> category =
          rankingCategoryId_ >= 1 ? std::optional<qint64>(rankingCategoryId_) : std::nullopt;
      rankingTask.emplace(services_.api.fetchRanking(rankingPeriod_, category));
      categoriesTask.emplace(services_.api.fetchCategories());
    }
    const auto latestValue = co_await platform::whileAlive(alive, std::move(latestTask));
    if (!latestValue) co_return;
    latest = latestValue->is_array() ? *latestValue : Json::array();
    if (rankingTask) {
      const auto items = co_await platform::whileAlive(alive, std::move(*rankingTask));
      if (!items) co_return;
      rankingItems = items->is_array() ? *items : Json::array();
      const auto listed = co_await platform::whileAlive(alive, std::move(*categoriesTask));
      if (!listed) co_return;
      categories = mapsOnly(*listed);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (!alive || !loads_.isCurrent(generation)) co_return;

  if (failure) {
    errorMessage_ = safeErrorMessage(failure, SafeErrorKind::network);
    loading_ = false;
    showState();
    completeLoad();
    co_return;
  }

  Json modules = document.serverModules;
  if (document.latestVisible && !latest.empty() &&
      !home::hasModuleNamed(modules, document.latestTitle)) {
    modules.push_back(home::moduleEntry(document.latestTitle, latest));
  }
  banners_ = document.banners;
  modules_ = std::move(modules);
  latestVideos_ = latest;
  guessTitle_ = document.guessTitle;
  rankingItems_ = rankingItems;
  if (categories) rankingCategories_ = *categories;
  const int bannerCount = static_cast<int>(banners_.size());
  currentBannerIndex_ = bannerCount == 0 ? 0 : std::clamp(currentBannerIndex_, 0, bannerCount - 1);
  loading_ = false;
  rankingLoading_ = false;
  errorMessage_.reset();
  showState();
  completeLoad();

  if (document.guessVisible) {
    platform::fireAndForget(loadGuessLike(generation), QStringLiteral("guess you like"));
  }
}

QCoro::Task<void> HomeScreen::loadGuessLike(quint64 generation) {
  const platform::AliveToken alive = lifetime_.token();
  Json videos = Json::array();
  try {
    QCoro::Task<Json> collect = fetchGuessLikeVideos(latestVideos_);
    const auto collected = co_await platform::whileAlive(alive, std::move(collect));
    if (!collected) co_return;
    videos = *collected;
  } catch (...) {
  }
  if (!alive || !loads_.isCurrent(generation)) co_return;
  if (videos.empty() || home::hasModuleNamed(modules_, guessTitle_)) co_return;
  modules_.push_back(home::moduleEntry(guessTitle_, videos));
  // Added below the rows already shown, which keep their state; while rows
  // are still to come it takes its turn after them.
  if (body_ != nullptr && body_->findChild<QWidget*>(QStringLiteral("homeEmpty")) == nullptr) {
    if (!rowFill_->isActive()) addPendingRows(kRowsPerTurn);
  } else {
    rebuildBody();
  }
}

QCoro::Task<Json> HomeScreen::fetchGuessLikeVideos(Json exclude) {
  const platform::AliveToken alive = lifetime_.token();
  ApiService& api = services_.api;
  home::GuessCollector collector(exclude);
  for (int page = 1; page <= home::kGuessMaxPages && !collector.full(); ++page) {
    QCoro::Task<std::optional<Json>> fetch = api.fetchRecommendForYou(home::kGuessPageSize, page);
    const auto data = co_await platform::whileAlive(alive, std::move(fetch));
    if (!data) co_return Json::array();
    if (!collector.addPage(*data)) break;
  }
  co_return Json(collector.result());
}

QCoro::Task<void> HomeScreen::refreshGuessLike() {
  if (guessRefreshing_) co_return;
  const platform::AliveToken alive = lifetime_.token();
  guessRefreshing_ = true;
  if (auto found = rows_.find(guessTitle_); found != rows_.end() && found->second->shuffleButton()) {
    found->second->shuffleButton()->setRefreshing(true);
  }
  std::optional<Json> videos;
  bool failed = false;
  try {
    QCoro::Task<Json> collect = fetchGuessLikeVideos(latestVideos_);
    videos = co_await platform::whileAlive(alive, std::move(collect));
  } catch (...) {
    failed = true;
  }
  if (!alive) co_return;
  guessRefreshing_ = false;
  if (failed || !videos) {
    if (auto found = rows_.find(guessTitle_); found != rows_.end() && found->second->shuffleButton()) {
      found->second->shuffleButton()->setRefreshing(false);
    }
    co_return;
  }
  Json shuffled = *videos;
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(std::random_device{}()));
  Json modules = modules_;
  for (size_t index = 0; index < modules.size(); ++index) {
    if (!isTitled(modules[index], guessTitle_)) continue;
    if (shuffled.empty()) {
      modules.erase(modules.begin() + static_cast<std::ptrdiff_t>(index));
    } else {
      modules[index]["videos"] = shuffled;
    }
    break;
  }
  modules_ = std::move(modules);
  rowOffsets_.erase(guessTitle_);
  rebuildBody();
}

QCoro::Task<void> HomeScreen::reloadRanking() {
  const platform::AliveToken alive = lifetime_.token();
  const auto request = rankingRequests_.next();
  const QString period = rankingPeriod_;
  const qint64 categoryId = rankingCategoryId_;
  rankingLoading_ = true;
  updateRankingSection();
  const std::optional<qint64> category =
      categoryId >= 1 ? std::optional<qint64>(categoryId) : std::nullopt;
  QCoro::Task<Json> fetch = services_.api.fetchRanking(period, category);
  std::optional<Json> items;
  bool failed = false;
  try {
    items = co_await platform::whileAlive(alive, std::move(fetch));
  } catch (...) {
    failed = true;  // the strip keeps what it showed and stops loading
  }
  if (!alive || !rankingRequests_.isCurrent(request)) co_return;
  if (failed) {
    rankingLoading_ = false;
    updateRankingSection();
    co_return;
  }
  if (!items) co_return;
  rankingItems_ = items->is_array() ? *items : Json::array();
  rankingLoading_ = false;
  updateRankingSection();
  // Without module rows the strip decides between the rows and "暂无内容".
  if (modules_.empty()) rebuildBody();
}

void HomeScreen::onRankingPeriodChanged(const QString& period) {
  if (period == rankingPeriod_) return;
  rankingPeriod_ = period;
  updateRankingSection();
  platform::fireAndForget(reloadRanking(), QStringLiteral("ranking strip"));
}

void HomeScreen::onRankingCategoryChanged(qint64 id) {
  if (id == rankingCategoryId_) return;
  rankingCategoryId_ = id;
  updateRankingSection();
  platform::fireAndForget(reloadRanking(), QStringLiteral("ranking strip"));
}

void HomeScreen::completeLoad() {
  if (inputs_.onInitialLoadComplete) inputs_.onInitialLoadComplete();
}

void HomeScreen::openVideo(const Json& video) {
  if (inputs_.onOpenVideo) inputs_.onOpenVideo(video);
}

// ---- rows ----

LazyRow* HomeScreen::moduleRow(const QString& title) const {
  const auto found = rows_.find(title);
  return found == rows_.end() ? nullptr : found->second->row();
}

void HomeScreen::scrollNext(const QString& title, int windowWidth) {
  LazyRow* row = moduleRow(title);
  if (row == nullptr) return;
  row->animateTo(home::nextRowOffset(row->offset(), home::rowStep(windowWidth), row->maxExtent()));
}

void HomeScreen::scrollPrev(const QString& title, int windowWidth) {
  LazyRow* row = moduleRow(title);
  if (row == nullptr) return;
  row->animateTo(
      home::previousRowOffset(row->offset(), home::rowStep(windowWidth), row->maxExtent()));
}

void HomeScreen::rememberScroll(const QString& title, double offset, double maxExtent) {
  if (lifetime_.ended()) return;
  rowOffsets_[title] = offset;
  const bool left = offset > 0;
  const bool right = offset < maxExtent;
  const bool changed = canScrollLeft_[title] != left ||
                       (canScrollRight_.count(title) ? canScrollRight_[title] : true) != right;
  canScrollLeft_[title] = left;
  canScrollRight_[title] = right;
  if (!changed) return;
  if (auto found = rows_.find(title); found != rows_.end()) found->second->setArrows(left, right);
}

// ---- view ----

void HomeScreen::showState() {
  // The rows of a page about to be replaced are not worth building.
  rowFill_->stop();
  if (loading_) {
    states_->setCurrentWidget(loadingArea_);
    return;
  }
  if (errorMessage_) {
    static_cast<IconMessage*>(errorView_->findChild<QWidget*>(QStringLiteral("homeErrorMessage")))
        ->setText(*errorMessage_);
    states_->setCurrentWidget(errorArea_);
    return;
  }
  showContent();
  states_->setCurrentWidget(area_);
}

void HomeScreen::showContent() {
  rebuildBand();
  rebuildBody();
}

void HomeScreen::rebuildBand() {
  // A reload with the same banners keeps the band, its current slide and its playing preview.
  if (band_ != nullptr && band_->banners() == banners_) return;
  if (band_ != nullptr) {
    contentLayout_->removeWidget(band_);
    delete band_;
    band_ = nullptr;
  }
  if (banners_.empty()) return;
  HomeBannerBand::Inputs band;
  band.banners = banners_;
  band.currentIndex = currentBannerIndex_;
  band.onOpenVideo = [this](const Json& banner) { openVideo(banner); };
  band.startupReady = inputs_.startupReady;
  band.onIndexChanged = [this](int index) { currentBannerIndex_ = index; };
  band_ = new HomeBannerBand(std::move(band), media_, services_.theme, services_.images);
  contentLayout_->insertWidget(0, band_);
}

void HomeScreen::updateRankingSection() {
  const bool shown = !rankingItems_.empty() || rankingLoading_;
  RankingSection::Params params;
  params.title = QStringLiteral("本周热播趋势");
  params.items = rankingItems_;
  params.period = rankingPeriod_;
  params.isLoading = rankingLoading_;
  params.categories = rankingCategories_;
  params.selectedCategoryId = rankingCategoryId_;
  params.onPeriodChanged = [this](const QString& period) { onRankingPeriodChanged(period); };
  params.onCategoryChanged = [this](qint64 id) { onRankingCategoryChanged(id); };
  params.onItemTap = [this](const Json& item) { openVideo(item); };
  if (ranking_ == nullptr) {
    if (!shown || body_ == nullptr) return;
    ranking_ = new RankingSection(std::move(params), services_.theme, services_.images,
                                  services_.navigation, body_);
    static_cast<QVBoxLayout*>(body_->layout())->insertWidget(0, ranking_);
  } else {
    ranking_->setParams(std::move(params));
  }
  ranking_->setVisible(shown);
}

void HomeScreen::rebuildBody() {
  // Rows are replaced later: a click inside one may be what asked for this.
  if (body_ != nullptr) {
    contentLayout_->removeWidget(body_);
    body_->hide();
    body_->deleteLater();
  }
  rows_.clear();
  ranking_ = nullptr;
  rowFill_->stop();
  nextModule_ = 0;
  body_ = new QWidget;
  body_->setObjectName(QStringLiteral("homeBody"));
  auto* layout = new QVBoxLayout(body_);
  const int padding = HomeBannerBand::sidePadding(width());
  layout->setContentsMargins(padding, 0, padding, 0);
  layout->setSpacing(bm::kHomeSectionGap);
  contentLayout_->addWidget(body_);

  if (modules_.empty() && rankingItems_.empty() && !rankingLoading_) {
    auto* empty = new IconMessage(AppIcon::film, services_.theme, body_);
    empty->setObjectName(QStringLiteral("homeEmpty"));
    empty->setText(QStringLiteral("暂无内容"));
    layout->addWidget(empty);
    return;
  }
  updateRankingSection();
  rowFill_->start();
}

// Adds the next rows of the current body, then leaves the rest to a later
// turn. A new body starts over from the first module and stops the timer, so
// no row of an earlier body reaches it; the timer dies with the page.
void HomeScreen::addPendingRows(size_t count) {
  if (lifetime_.ended() || body_ == nullptr) return;
  for (size_t added = 0; added < count && nextModule_ < modules_.size(); ++added) {
    addModuleRow(modules_[nextModule_++]);
  }
  if (nextModule_ < modules_.size()) rowFill_->start();
}

void HomeScreen::addModuleRow(const Json& module) {
  const QString title = titleOf(module);
  const auto videos = module.is_object() ? module.find("videos") : module.end();
  if (!module.is_object() || videos == module.end() || !videos->is_array() || videos->empty()) {
    return;
  }
  HomeModuleRow::Callbacks callbacks;
  callbacks.onOpenVideo = [this](const Json& video) { openVideo(video); };
  if (title == guessTitle_) {
    callbacks.onShuffle = [this] {
      platform::fireAndForget(refreshGuessLike(), QStringLiteral("guess shuffle"));
    };
  }
  callbacks.onNext = [this, title] { scrollNext(title, window()->width()); };
  callbacks.onPrevious = [this, title] { scrollPrev(title, window()->width()); };
  callbacks.onScrolled = [this, title](double offset, double maxExtent) {
    rememberScroll(title, offset, maxExtent);
  };
  auto* row = new HomeModuleRow(title, *videos, std::move(callbacks), services_.theme,
                                services_.images, body_);
  const bool left = canScrollLeft_.count(title) ? canScrollLeft_[title] : false;
  const bool right = canScrollRight_.count(title) ? canScrollRight_[title] : true;
  row->setArrows(left, right);
  if (row->shuffleButton() != nullptr) row->shuffleButton()->setRefreshing(guessRefreshing_);
  body_->layout()->addWidget(row);
  // Rows with equal titles share their scroll state; the last one is found by title.
  rows_[title] = row;
  if (const auto offset = rowOffsets_.find(title); offset != rowOffsets_.end()) {
    const double restore = offset->second;
    QMetaObject::invokeMethod(
        row, [row, restore] { row->row()->setOffset(restore); }, Qt::QueuedConnection);
  }
}

}  // namespace vorn
