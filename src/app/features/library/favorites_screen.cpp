#include "app/features/library/favorites_screen.h"

#include <QAbstractButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "app/features/library/favorite_tile.h"
#include "app/features/library/favorites_screen_rules.h"
#include "app/features/library/library_page_parts.h"
#include "app/services/session/auth_service.h"
#include "app/services/sync/cloud_sync_service.h"
#include "app/theme/browse_metrics.h"
#include "app/theme/theme_controller.h"
#include "app/features/library/confirm_dialog.h"
#include "app/ui/lazy_poster_grid.h"
#include "app/ui/pull_to_refresh.h"
#include "platform/async/fire_and_forget.h"

namespace vorn {

namespace bm = metrics::browse;

namespace {

LazyPosterGrid::Shape favoritesGridShape() {
  LazyPosterGrid::Shape shape;
  shape.minColumnWidth = 0;  // the same columns at every width
  shape.minColumns = FavoritesScreen::kColumns;
  shape.maxColumns = FavoritesScreen::kColumns;
  shape.aspectRatio = bm::kPosterAspect;
  shape.spacing = bm::kFavoritesColumnGap;
  shape.rowSpacing = bm::kFavoritesRowGap;
  shape.padding = 0;
  return shape;
}

ConfirmDialogContent favoriteRemoveDialog() {
  return {QStringLiteral("favoriteRemoveDialog"), QStringLiteral("确认移除"),
          QStringLiteral("确定要从收藏中移除吗？"), QStringLiteral("取消"),
          QStringLiteral("移除")};
}

}  // namespace

FavoritesScreen::FavoritesScreen(OpenVideo onOpenVideo, const Json& initialFavorites,
                                 LibraryServices services, QWidget* parent)
    : QWidget(parent), onOpenVideo_(std::move(onOpenVideo)), services_(services) {
  setObjectName(QStringLiteral("favoritesScreen"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(bm::kPageMargin, bm::kPageMargin, bm::kPageMargin, 0);
  layout->setSpacing(bm::kPageSectionGap);
  buildHeader(layout);
  buildContent(layout);
  setCards(favorites_screen::visibleCards(initialFavorites));
  connect(&services_.auth, &AuthService::authStateVersionChanged, this,
          [this] { onAccountChanged(); });
  // Sets the loading flag before the first frame: the header counts the
  // preloaded favourites while the content waits for the first load.
  platform::fireAndForget(_loadFavorites(), QStringLiteral("favourites load"));
}

FavoritesScreen::~FavoritesScreen() {
  if (dialog_) {
    dialog_->hide();
    dialog_->deleteLater();
  }
}

QCoro::Task<void> FavoritesScreen::_loadFavorites() {
  const platform::AliveToken alive = lifetime_.token();
  const platform::Generation::Token token = loadGeneration_.next();
  removedDuringLoad_.clear();
  isLoading_ = true;
  render();

  std::optional<Json> stored;
  try {
    QCoro::Task<bool> syncing = services_.sync.syncFavorites();
    if (!co_await platform::whileAlive(alive, std::move(syncing))) co_return;
    if (!loadGeneration_.isCurrent(token)) co_return;
    QCoro::Task<Json> reading = services_.sync.getFavorites();
    stored = co_await platform::whileAlive(alive, std::move(reading));
  } catch (...) {
    if (!alive || !loadGeneration_.isCurrent(token)) co_return;
    showLoaded(Json::array());
    co_return;
  }
  if (!alive || !stored || !loadGeneration_.isCurrent(token)) co_return;
  Json cards = Json::array();
  for (Json& card : favorites_screen::visibleCards(*stored)) {
    if (!removedDuringLoad_.contains(favorites_screen::cardId(card))) {
      cards.push_back(std::move(card));
    }
  }
  showLoaded(std::move(cards));
}

// The loaded list takes the place of the loading state as a grid of its own:
// it shows from its first row, wherever the list before had been scrolled to.
void FavoritesScreen::showLoaded(Json cards) {
  gridArea_->verticalScrollBar()->setValue(0);
  setCards(std::move(cards));
  isLoading_ = false;
  render();
}

void FavoritesScreen::onAccountChanged() {
  setCards(Json::array());
  if (dialog_) dialog_->dismiss();
  platform::fireAndForget(_loadFavorites(), QStringLiteral("favourites account change"));
}

void FavoritesScreen::_removeFavorite(const QString& id) {
  const int authVersion = services_.auth.authStateVersion();
  if (dialog_) dialog_->dismiss();
  auto* dialog = new ConfirmDialog(window(), services_.theme, favoriteRemoveDialog());
  dialog_ = dialog;
  connect(dialog, &ConfirmDialog::finished, this, [this, id, authVersion](bool yes) {
    if (yes) platform::fireAndForget(runRemove(id, authVersion), QStringLiteral("favourite removal"));
  });
  dialog->open();
}

QCoro::Task<void> FavoritesScreen::runRemove(QString id, int authVersion) {
  const platform::AliveToken alive = lifetime_.token();
  // Asked for the previous account's card: send nothing.
  if (services_.auth.authStateVersion() != authVersion) co_return;
  QCoro::Task<bool> removing = services_.sync.removeFavorite(id);
  bool removed = false;
  try {
    const std::optional<bool> result = co_await platform::whileAlive(alive, std::move(removing));
    if (!result) co_return;
    removed = *result;
  } catch (...) {
  }
  // Gone, refused, or the account changed meanwhile (the cards are another
  // account's).
  if (!alive || !removed || services_.auth.authStateVersion() != authVersion) co_return;
  removedDuringLoad_.insert(id);
  Json kept = Json::array();
  for (const Json& card : cards_) {
    if (favorites_screen::cardId(card) != id) kept.push_back(card);
  }
  setCards(std::move(kept));
  render();
  emit snackBarRequested(QStringLiteral("已移除收藏"));
}

void FavoritesScreen::setCards(Json cards) {
  cards_ = cards.is_array() ? std::move(cards) : Json::array();
  // Tiles hold their card maps: a new list builds them anew.
  grid_->setItems(cards_);
  render();
}

// ---- building ----

void FavoritesScreen::buildHeader(QVBoxLayout* layout) {
  header_ = new LibraryHeader({QStringLiteral("favorites"), AppIcon::heart,
                               QStringLiteral("我的收藏"), AppIcon::bookmark,
                               QStringLiteral("把喜欢的影片收进片单，随时回来继续看")},
                              services_.theme, this);
  connect(header_->refreshButton(), &QAbstractButton::clicked, this, [this] {
    platform::fireAndForget(_loadFavorites(), QStringLiteral("favourites refresh"));
  });
  layout->addWidget(header_);
}

void FavoritesScreen::buildContent(QVBoxLayout* layout) {
  const ThemeController& theme = services_.theme;
  content_ = new QStackedWidget(this);
  loading_ = libraryLoadingState(QStringLiteral("favoritesLoading"), theme, content_);
  content_->addWidget(loading_);
  empty_ = libraryEmptyState(QStringLiteral("favoritesEmpty"), AppIcon::heart,
                             QStringLiteral("暂无收藏"),
                             QStringLiteral("去首页发现更多精彩内容吧"), theme, content_);
  content_->addWidget(empty_);
  gridArea_ = new PullToRefreshArea(theme, [this] { return _loadFavorites(); }, content_);
  gridArea_->setObjectName(QStringLiteral("favoritesGrid"));
  gridArea_->setWidgetResizable(true);
  gridArea_->setFrameShape(QFrame::NoFrame);
  grid_ = new LazyPosterGrid(
      favoritesGridShape(), [this](const Json& card, int, QWidget* parent) { return buildTile(card, parent); },
      nullptr);
  grid_->setObjectName(QStringLiteral("favoritesPosterGrid"));
  gridArea_->setWidget(grid_);
  // The page's own background shows between the tiles.
  gridArea_->viewport()->setAutoFillBackground(false);
  grid_->setAutoFillBackground(false);
  content_->addWidget(gridArea_);
  connect(gridArea_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { showRange(); });
  connect(gridArea_->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { showRange(); });
  layout->addWidget(content_, 1);
}

QWidget* FavoritesScreen::buildTile(const Json& card, QWidget* parent) {
  auto* tile = new FavoriteTile(
      card, [this, card] { if (onOpenVideo_) onOpenVideo_(card); }, services_.theme,
      services_.images, parent);
  const QString id = favorites_screen::cardId(card);
  connect(tile, &FavoriteTile::removeRequested, this, [this, id] { _removeFavorite(id); });
  return tile;
}

void FavoritesScreen::showRange() {
  grid_->showRange(gridArea_->verticalScrollBar()->value(), gridArea_->viewport()->height());
}

void FavoritesScreen::render() {
  if (header_ == nullptr) return;
  header_->setCountText(QString::number(cards_.size()) + QStringLiteral(" 部作品"));
  header_->refreshButton()->setEnabled(!isLoading_);
  if (isLoading_) {
    content_->setCurrentWidget(loading_);
  } else if (cards_.empty()) {
    content_->setCurrentWidget(empty_);
  } else {
    content_->setCurrentWidget(gridArea_);
    showRange();
  }
}

}  // namespace vorn
