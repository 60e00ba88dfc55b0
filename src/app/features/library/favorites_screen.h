#pragma once

#include <qcoro/qcorotask.h>

#include <QPointer>
#include <QSet>
#include <QWidget>
#include <functional>

#include "app/features/library/library_services.h"
#include "platform/async/generation.h"
#include "platform/async/lifetime_guard.h"
#include "platform/core/json.h"

class QStackedWidget;
class QVBoxLayout;

namespace vorn {

class ConfirmDialog;
class LazyPosterGrid;
class LibraryHeader;
class PullToRefreshArea;

// The favourites page: the current account's stored favourites without the
// removed ones, in six columns, synchronised with the service at every
// load; a tap opens the video, the close button removes the favourite after
// a confirmation. It starts from the favourites the main screen read at its
// start-up. A change of the signed-in account drops the cards and loads again.
class FavoritesScreen : public QWidget {
  Q_OBJECT

 public:
  using OpenVideo = std::function<void(const Json& video)>;
  static constexpr int kColumns = 6;

  // `initialFavorites`: the stored entries, removed ones included.
  FavoritesScreen(OpenVideo onOpenVideo, const Json& initialFavorites, LibraryServices services,
                  QWidget* parent = nullptr);
  ~FavoritesScreen() override;

  // State, read by the window's tests.
  const Json& cards() const { return cards_; }
  bool isLoading() const { return isLoading_; }
  LazyPosterGrid* posterGrid() const { return grid_; }

  QCoro::Task<void> _loadFavorites();
  void _removeFavorite(const QString& id);

 signals:
  // A text for the window's snack bar.
  void snackBarRequested(const QString& text);

 private:
  QCoro::Task<void> runRemove(QString id, int authVersion);
  void onAccountChanged();
  void setCards(Json cards);
  void showLoaded(Json cards);

  void buildHeader(QVBoxLayout* layout);
  void buildContent(QVBoxLayout* layout);
  QWidget* buildTile(const Json& card, QWidget* parent);
  void render();
  void showRange();

  OpenVideo onOpenVideo_;
  LibraryServices services_;

  Json cards_ = Json::array();
  bool isLoading_ = false;
  platform::Generation loadGeneration_;
  // Removed since the newest load started: its list may predate the removal.
  QSet<QString> removedDuringLoad_;

  LibraryHeader* header_ = nullptr;
  QStackedWidget* content_ = nullptr;
  QWidget* loading_ = nullptr;
  QWidget* empty_ = nullptr;
  PullToRefreshArea* gridArea_ = nullptr;
  LazyPosterGrid* grid_ = nullptr;
  QPointer<ConfirmDialog> dialog_;
  platform::LifetimeGuard lifetime_;
};

}  // namespace vorn
