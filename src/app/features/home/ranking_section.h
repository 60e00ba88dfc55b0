#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <initializer_list>
#include <vector>

#include "platform/async/lifetime_guard.h"
#include "platform/core/json.h"

class QHBoxLayout;
class QScrollArea;
class QStackedWidget;
class QLabel;

namespace vorn {

class LazyRow;
class NavigationController;
class NetworkImageCache;
class ThemeController;

// The home page's trend strip: a titled row of ranked cards with period tabs,
// category chips, two arrows and "查看全部". It loads nothing: the host gives
// everything and rebuilds it with setParams().
class RankingSection : public QWidget {
  Q_OBJECT

 public:
  struct Params {
    QString title;
    Json items = Json::array();
    QString period = QStringLiteral("week");
    bool isLoading = false;
    std::function<void(const QString& period)> onPeriodChanged;
    Json categories = Json::array();
    qint64 selectedCategoryId = 0;
    std::function<void(qint64 id)> onCategoryChanged;
    std::function<void(const Json& item)> onItemTap;
  };

  // What a card shows of one entry.
  struct Card {
    QString title;
    QString poster;
    QString remarks;
    QString year;
    QString genres;
    qint64 rank = 0;
    qint64 rankChange = 0;
    bool isNew = false;
    double heat = 0;
  };

  struct Chip {
    qint64 id = 0;
    QString label;
  };

  RankingSection(Params params, const ThemeController& theme, NetworkImageCache& images,
                 NavigationController* navigation, QWidget* parent = nullptr);

  void setParams(Params params);
  const Params& params() const { return params_; }

  // The window's content width the arrow step is taken from; the top-level
  // window's width unless set.
  void setContentWidth(std::function<int()> contentWidth) { contentWidth_ = std::move(contentWidth); }

  bool canScrollPrev() const { return canScrollPrev_; }
  bool canScrollNext() const { return canScrollNext_; }
  LazyRow* row() const { return row_; }
  void scrollNext();
  void scrollPrev();
  // floor((W - 32) / 172) x 172.
  static int stepFor(int contentWidth);

  static double pickHeat(const Json& map);
  static QString formatHeat(double heat);
  static Card cardFor(const Json& entry, int position);
  static Chip chipFor(const Json& category);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void buildHeader();
  void rebuild(bool chipsChanged);
  void buildTabs();
  void rebuildChips();
  bool showsChips() const;
  void rebuildBody();
  void scheduleScrollCheck();
  void updateScrollState();
  QWidget* makeCard(int index, QWidget* parent);

  Params params_;
  const ThemeController& theme_;
  NetworkImageCache& images_;
  NavigationController* navigation_;
  std::function<int()> contentWidth_;
  QLabel* title_ = nullptr;
  QHBoxLayout* tabs_ = nullptr;
  QScrollArea* chipsArea_ = nullptr;
  bool chipsShown_ = false;
  QWidget* chips_ = nullptr;
  QStackedWidget* body_ = nullptr;
  QWidget* placeholders_ = nullptr;
  QWidget* empty_ = nullptr;
  LazyRow* row_ = nullptr;
  bool canScrollPrev_ = false;
  bool canScrollNext_ = false;
  platform::LifetimeGuard lifetime_;
};

}  // namespace vorn
