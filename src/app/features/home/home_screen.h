#pragma once

#include <qcoro/qcorotask.h>

#include <QString>
#include <QWidget>
#include <functional>
#include <map>
#include <optional>

#include "app/features/browse/browse_services.h"
#include "app/features/home/home_banner_band.h"
#include "platform/async/generation.h"
#include "platform/async/lifetime_guard.h"
#include "platform/core/json.h"

class QLabel;
class QStackedWidget;
class QTimer;
class QVBoxLayout;

namespace vorn {

class HomeModuleRow;
class LazyRow;
class ListenableBool;
class LoadingGrid;
class PullToRefreshArea;
class RankingSection;

// The home page: the banner band, the weekly trend strip, the service's
// module rows, the latest row and the guess-you-like row. Every load it
// completes (or fails) is reported once through onInitialLoadComplete.
class HomeScreen : public QWidget {
  Q_OBJECT

 public:
  struct Inputs {
    std::function<void(const Json& video)> onOpenVideo;
    // The main screen's start-up has ended; none counts as ended.
    const ListenableBool* startupReady = nullptr;
    std::function<void()> onInitialLoadComplete;
  };

  HomeScreen(Inputs inputs, BrowseServices services, BannerMedia media = BannerMedia::standard(),
             QWidget* parent = nullptr);
  ~HomeScreen() override;

  // Loads everything; ends when the content shows, before the guess-you-like
  // row arrives.
  QCoro::Task<void> loadData();
  // "换一换".
  QCoro::Task<void> refreshGuessLike();
  QCoro::Task<void> reloadRanking();
  void onRankingPeriodChanged(const QString& period);
  void onRankingCategoryChanged(qint64 id);

  // Row arrows for the row of a title; the step comes from the window width.
  void scrollNext(const QString& title, int windowWidth);
  void scrollPrev(const QString& title, int windowWidth);

  const Json& banners() const { return banners_; }
  const Json& modules() const { return modules_; }
  const Json& latestVideos() const { return latestVideos_; }
  const QString& guessTitle() const { return guessTitle_; }
  bool isLoading() const { return loading_; }
  const std::optional<QString>& errorMessage() const { return errorMessage_; }
  int currentBannerIndex() const { return currentBannerIndex_; }
  const Json& rankingItems() const { return rankingItems_; }
  const Json& rankingCategories() const { return rankingCategories_; }
  const QString& rankingPeriod() const { return rankingPeriod_; }
  qint64 rankingCategoryId() const { return rankingCategoryId_; }
  bool isRankingLoading() const { return rankingLoading_; }
  bool isGuessRefreshing() const { return guessRefreshing_; }

  HomeBannerBand* bannerBand() const { return band_; }
  RankingSection* rankingSection() const { return ranking_; }
  LazyRow* moduleRow(const QString& title) const;
  PullToRefreshArea* scrollArea() const { return area_; }

 private:
  QCoro::Task<Json> fetchGuessLikeVideos(Json exclude);
  QCoro::Task<void> loadGuessLike(quint64 generation);
  void showState();
  void showContent();
  void rebuildBand();
  void rebuildBody();
  void addPendingRows(size_t count);
  void addModuleRow(const Json& module);
  void updateRankingSection();
  void completeLoad();
  void openVideo(const Json& video);
  void rememberScroll(const QString& title, double offset, double maxExtent);

  Inputs inputs_;
  BrowseServices services_;
  BannerMedia media_;

  Json banners_ = Json::array();
  Json modules_ = Json::array();
  Json latestVideos_ = Json::array();
  QString guessTitle_;
  bool loading_ = true;
  std::optional<QString> errorMessage_;
  int currentBannerIndex_ = 0;
  Json rankingItems_ = Json::array();
  Json rankingCategories_ = Json::array();
  QString rankingPeriod_ = QStringLiteral("week");
  qint64 rankingCategoryId_ = 0;
  platform::Generation rankingRequests_;
  platform::Generation loads_;
  bool rankingLoading_ = false;
  bool guessRefreshing_ = false;
  std::map<QString, double> rowOffsets_;
  std::map<QString, bool> canScrollLeft_;
  std::map<QString, bool> canScrollRight_;

  QStackedWidget* states_ = nullptr;
  LoadingGrid* loadingView_ = nullptr;
  QWidget* errorView_ = nullptr;
  PullToRefreshArea* loadingArea_ = nullptr;
  PullToRefreshArea* errorArea_ = nullptr;
  QLabel* errorText_ = nullptr;
  PullToRefreshArea* area_ = nullptr;
  QVBoxLayout* contentLayout_ = nullptr;
  HomeBannerBand* band_ = nullptr;
  RankingSection* ranking_ = nullptr;
  QWidget* body_ = nullptr;
  std::map<QString, HomeModuleRow*> rows_;
  // The body's rows come one per event-loop turn: the next module to add
  // and the zero timer that adds them.
  size_t nextModule_ = 0;
  QTimer* rowFill_ = nullptr;
  platform::LifetimeGuard lifetime_;
};

}  // namespace vorn
