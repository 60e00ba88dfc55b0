#pragma once

#include <qcoro/qcorotask.h>

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

#include "app/models/rotate_captcha_model.h"
#include "platform/async/generation.h"
#include "platform/async/lifetime_guard.h"
#include "platform/core/json_fwd.h"

class QComboBox;
class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace vorn {

class ApiService;
class NetworkImageCache;
class ThemeController;

namespace search_results_detail {
class ResultsGrid;
}

// Shows the rotate-image captcha over `host` as a modal dialog that a click
// beside it does not close: `verify` judges an answer and gives the value the
// dialog closes with (a failure keeps it open, shows the reason and brings a
// new captcha). Gives that value, or nothing when the dialog closed otherwise.
using SearchResultsCaptchaPrompt = std::function<QCoro::Task<std::optional<vorn::Json>>(
    QWidget* host, RotateCaptchaModel captcha,
    std::function<QCoro::Task<vorn::Json>(QString captchaId, int angle, vorn::Json track)> verify)>;

// What the results page uses of its window.
struct SearchResultsServices {
  ApiService* api = nullptr;
  const ThemeController* theme = nullptr;
  NetworkImageCache* images = nullptr;
  // The window's search token: none at start, never stored on disk.
  std::optional<QString>* searchToken = nullptr;
  // Empty: the rotate captcha dialog over the view's window.
  SearchResultsCaptchaPrompt captchaPrompt;
  // The local year (the year filter's first entry); empty: the clock's.
  std::function<int()> currentYear;
};

struct SearchResultsInputs {
  QString query;  // trimmed, not empty
  QStringList searchHistory;
  QStringList hotKeywords;
  std::function<void()> onClearHistory;
  std::function<void(const QString&)> onSearch;
  std::function<void(vorn::Json video)> onOpenVideo;
};

// The results of one query, 20 a page, narrowed by type, year and area and
// in the chosen order; titles matching the query come first. A refusal with
// 4001 asks for the rotate captcha and searches again with the token it buys.
// A filter change or reset supersedes a running load.
class SearchResultsView : public QWidget {
  Q_OBJECT

 public:
  SearchResultsView(SearchResultsInputs inputs, SearchResultsServices services,
                    QWidget* parent = nullptr);
  ~SearchResultsView() override;

  const QString& query() const { return inputs_.query; }
  const vorn::Json& results() const;
  bool isLoading() const { return loading_; }
  bool hasMore() const { return hasMore_; }
  int page() const { return page_; }
  const std::optional<QString>& error() const { return error_; }
  bool isCaptchaBusy() const { return captchaBusy_; }
  const vorn::Json& categories() const;
  std::optional<qint64> typeFilter() const { return type_; }
  const std::optional<QString>& yearFilter() const { return year_; }
  const std::optional<QString>& areaFilter() const { return area_; }
  const QString& sortOrder() const { return sort_; }
  bool isFilterActive() const;
  // Columns of a results area of the width: width / 180 within 3..8.
  static int columnsFor(int width);
  int columns() const;

  // A new query: page 1, results emptied, loaded again.
  void setQuery(const QString& query);
  void setSearchHistory(const QStringList& history);
  void setHotKeywords(const QStringList& words);
  void chooseType(std::optional<qint64> type);
  void chooseYear(std::optional<QString> year);
  void chooseArea(std::optional<QString> area);
  void chooseSort(const QString& sort);
  void clearFilters();
  // The load-more tile; does nothing while a load runs.
  void loadMore();
  // The error view's "重试".
  void retry();

 private:
  QCoro::Task<void> loadCategories();
  QCoro::Task<void> loadResults();
  QCoro::Task<void> showCaptchaDialog();
  void startLoad();
  void resetAndReload();
  void applyBatch(const vorn::Json& batch);
  void buildHeader(QVBoxLayout* layout);
  void fillKeywordBlocks();
  QWidget* buildFilters();
  void buildBody(QVBoxLayout* layout);
  void fillTypeFilter();
  void render();
  void renderResults();

  SearchResultsInputs inputs_;
  SearchResultsServices services_;
  std::unique_ptr<vorn::Json> results_;
  std::unique_ptr<vorn::Json> categories_;
  bool loading_ = false;
  bool hasMore_ = true;
  int page_ = 1;
  int lastLoadedPage_ = 0;
  std::optional<QString> error_;
  bool captchaBusy_ = false;
  std::optional<qint64> type_;
  std::optional<QString> year_;
  std::optional<QString> area_;
  QString sort_;
  platform::Generation loads_;

  QLabel* title_ = nullptr;
  QWidget* keywordBlocks_ = nullptr;
  QComboBox* typeBox_ = nullptr;
  QComboBox* yearBox_ = nullptr;
  QComboBox* areaBox_ = nullptr;
  QComboBox* sortBox_ = nullptr;
  QWidget* clearFiltersButton_ = nullptr;
  QStackedWidget* body_ = nullptr;
  QWidget* loadingPage_ = nullptr;
  QWidget* emptyPage_ = nullptr;
  QWidget* errorPage_ = nullptr;
  QLabel* errorText_ = nullptr;
  QWidget* gridPage_ = nullptr;
  search_results_detail::ResultsGrid* grid_ = nullptr;

  platform::LifetimeGuard lifetime_;
};

}  // namespace vorn
