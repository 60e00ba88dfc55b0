#pragma once

#include <qcoro/qcorotask.h>

#include "app/theme/app_icons.h"
#include <QStringList>
#include <QWidget>
#include <functional>
#include <vector>

#include "app/features/browse/browse_services.h"
#include "app/features/browse/paged_listing.h"
#include "platform/async/lifetime_guard.h"
#include "platform/core/json.h"
#include "platform/http/request_options.h"

class QLabel;
class QAbstractButton;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class QPropertyAnimation;

namespace vorn {

class LazyPosterGrid;
class PullToRefreshArea;
class RankingCategoryChip;

// Browses the catalogue by category, narrowed by region, type and year and
// ordered by newest, hottest or best rated, 45 posters a page added as the
// grid nears its end. A tapped poster goes to onOpenVideo unchanged.
class DiscoverScreen : public QWidget {
  Q_OBJECT

 public:
  using OpenVideo = std::function<void(const Json& video)>;
  static constexpr int kPageSize = 45;

  DiscoverScreen(OpenVideo onOpenVideo, BrowseServices services, QWidget* parent = nullptr);

  static qint64 _getCategoryId(const Json& category);
  static QString tabLabel(const Json& category);
  static QString headerName(const Json& category);

  // State, read by the window's tests.
  const Json& categories() const { return _categories; }
  qint64 selectedTypeId() const { return _selectedTypeId; }
  const QStringList& regions() const { return _regions; }
  const QStringList& types() const { return _types; }
  const QStringList& years() const { return _years; }
  const Json& videos() const { return listing_.items(); }
  bool isLoading() const { return listing_.isLoading(); }
  bool isLoadingMore() const { return listing_.isLoadingMore(); }
  bool hasMore() const { return listing_.hasMore(); }
  int currentPage() const { return listing_.requestedPage(); }
  bool showFilters() const { return _showFilters; }
  bool showBackToTop() const { return _showBackToTop; }
  // The number of screen updates the scroll listener made.
  int scrollStateUpdates() const { return scrollStateUpdates_; }

  platform::QueryParameters _buildFilterParams() const;
  QString _getCategoryName(qint64 id) const;
  QString _selectedFilterSummary() const;

  QCoro::Task<void> _loadVideos();
  QCoro::Task<void> _loadMore();
  QCoro::Task<void> _refreshAll();
  void _changeCategory(qint64 id);
  void _selectRegion(int index);
  void _selectType(int index);
  void _selectYear(int index);
  void _selectSort(int index);
  void _scrollToTop();

  QScrollArea* grid() const;
  LazyPosterGrid* posterGrid() const { return posterGrid_; }

 signals:
  // A text for the window's snack bar.
  void snackBarRequested(const QString& text);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QCoro::Task<void> _loadCategories();
  void _ensureCategorySelected();
  void _updateFiltersByCategory();
  void _onScroll();
  QCoro::Task<Json> requestPage(int page);
  void selectOption(int& selected, int index);

  void _buildHeader(QVBoxLayout* layout);
  void _buildCategoryTabs(QVBoxLayout* layout);
  void _buildFilterBar(QVBoxLayout* layout);
  void _buildContent(QVBoxLayout* layout);
  void rebuildTabs();
  void rebuildFilterRows();
  void updateHeader();
  void updateContent();
  void animateFilterPanel();
  int filterRowsHeight() const;
  QWidget* _buildFilterRow(AppIcon icon, const QString& key, const QString& label,
                           const QStringList& options, void (DiscoverScreen::*select)(int),
                           int selected);

  OpenVideo onOpenVideo_;
  BrowseServices services_;

  Json _categories = Json::array();
  qint64 _selectedTypeId = 0;
  QStringList _regions{QStringLiteral("全部")};
  QStringList _types{QStringLiteral("全部")};
  QStringList _years{QStringLiteral("全部")};
  const QStringList _sortOptions{QStringLiteral("最新"), QStringLiteral("最热"),
                                 QStringLiteral("好评")};
  int _selectedRegion = 0;
  int _selectedType = 0;
  int _selectedYear = 0;
  int _selectedSort = 0;
  PagedListing listing_;
  double _lastScrollOffset = 0;
  bool _showFilters = true;
  bool _showBackToTop = false;
  int scrollStateUpdates_ = 0;

  QLabel* browsing_ = nullptr;
  QLabel* countPill_ = nullptr;
  QLabel* summaryPill_ = nullptr;
  QAbstractButton* refresh_ = nullptr;
  QScrollArea* tabsArea_ = nullptr;
  std::vector<RankingCategoryChip*> tabs_;
  QWidget* filterPanel_ = nullptr;
  QWidget* filterRows_ = nullptr;
  QPropertyAnimation* filterAnimation_ = nullptr;
  QStackedWidget* content_ = nullptr;
  QWidget* loadingGrid_ = nullptr;
  QWidget* emptyState_ = nullptr;
  PullToRefreshArea* gridArea_ = nullptr;
  LazyPosterGrid* posterGrid_ = nullptr;
  QWidget* moreSpinner_ = nullptr;
  QWidget* endMarker_ = nullptr;
  QWidget* footer_ = nullptr;
  QAbstractButton* backToTop_ = nullptr;
  platform::LifetimeGuard lifetime_;
};

}  // namespace vorn
