#pragma once

#include <qcoro/qcorotask.h>

#include <QString>
#include <QWidget>
#include <functional>
#include <initializer_list>
#include <map>
#include <optional>

#include "app/features/browse/browse_services.h"
#include "app/features/browse/paged_listing.h"
#include "platform/async/lifetime_guard.h"
#include "platform/core/json.h"

class QStackedWidget;
class QScrollArea;
class QHBoxLayout;
class QLabel;
class QAbstractButton;

namespace vorn {

class PullToRefreshArea;
class RankingBoardButton;
class RankingCategoryChip;
class RankingRow;

// The ranking page: a dark header with the board selector, the category
// chips and the rows of the board, 20 a page, the next page added when the
// list nears its end. Only the rows near the view exist. A tapped row opens
// its video.
class RankingPage : public QWidget {
  Q_OBJECT

 public:
  using OpenVideo = std::function<void(const Json& video)>;

  // What a row shows of one entry.
  struct Row {
    qint64 rank = 0;
    qint64 rankChange = 0;
    bool isNew = false;
    QString title;
    QString image;
    QString year;
    QString genres;
    QString area;
    QString blurb;
    double heat = 0;
    QString id;  // empty: the row cannot be opened
  };

  RankingPage(OpenVideo onOpenVideo, BrowseServices services, QWidget* parent = nullptr);

  const QString& board() const { return board_; }
  qint64 categoryId() const { return categoryId_; }
  const Json& items() const { return listing_.items(); }
  const Json& categories() const { return categories_; }
  bool isLoading() const { return listing_.isLoading(); }
  bool isLoadingMore() const { return listing_.isLoadingMore(); }
  bool hasMore() const { return listing_.hasMore(); }
  const std::optional<QString>& errorMessage() const { return errorMessage_; }
  int page() const { return listing_.page(); }

  void changeBoard(const QString& board);
  void changeCategory(qint64 id);
  QCoro::Task<void> loadRanking();
  QCoro::Task<void> loadMore();

  // The list's scroll area and the rows that exist now.
  QScrollArea* list() const;
  int builtRowCount() const { return static_cast<int>(rows_.size()); }
  RankingRow* builtRow(int index) const;

  static double pickHeat(const Json& map);
  static bool pickIsNew(const Json& map);
  static QString formatHeat(double heat);
  static QStringList genreTags(const QString& genres);
  static QString metaLine(const QString& year, const QString& area);
  static Row rowFor(const Json& entry, int position);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QCoro::Task<void> loadCategories();
  std::optional<qint64> selectedCategory() const;
  void onScroll();
  void showState();
  void rebuildFilterBar();
  void updateBoardButtons();
  void clearRows();
  void layoutRows();
  void dropRowsOutside(int first, int last);
  void openRow(int index);

  OpenVideo onOpenVideo_;
  BrowseServices services_;
  QString board_ = QStringLiteral("day");
  qint64 categoryId_ = 0;
  Json categories_ = Json::array();
  PagedListing listing_;
  std::optional<QString> errorMessage_;

  QWidget* hero_ = nullptr;
  std::vector<RankingBoardButton*> boardButtons_;
  QWidget* filterBar_ = nullptr;
  QScrollArea* chipsArea_ = nullptr;
  std::vector<RankingCategoryChip*> chips_;
  QWidget* filterGap_ = nullptr;
  QStackedWidget* content_ = nullptr;
  QWidget* placeholders_ = nullptr;
  QWidget* messagePanel_ = nullptr;
  QLabel* messageTitle_ = nullptr;
  QLabel* messageText_ = nullptr;
  QAbstractButton* messageButton_ = nullptr;
  PullToRefreshArea* listArea_ = nullptr;
  QWidget* listCanvas_ = nullptr;
  QWidget* footer_ = nullptr;
  std::map<int, RankingRow*> rows_;
  platform::LifetimeGuard lifetime_;
};

}  // namespace vorn
