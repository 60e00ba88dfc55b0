#pragma once

#include <qcoro/qcorotask.h>

#include <QDateTime>
#include <QWidget>
#include <array>
#include <functional>

#include "app/features/browse/browse_services.h"
#include "app/features/browse/schedule_week.h"
#include "platform/async/generation.h"
#include "platform/async/lifetime_guard.h"
#include "platform/core/json.h"

class QLabel;
class QScrollArea;
class QStackedWidget;
class QVariantAnimation;
class QVBoxLayout;

namespace vorn {

class DayPageView;
class IconButton;
class LazyPosterGrid;
class ScheduleDateTab;

// The week's updates day by day, three days either side of today: a strip of
// date tabs over swipeable day pages of posters. The seven dates are fixed
// when the page is made; labels, today's dot and counts follow the clock at
// every rebuild. A tapped poster goes to onOpenVideo with its entry unchanged.
class ScheduleScreen : public QWidget {
  Q_OBJECT

 public:
  using OpenVideo = std::function<void(const Json& entry)>;
  using Clock = std::function<QDateTime()>;

  ScheduleScreen(OpenVideo onOpenVideo, BrowseServices services, QWidget* parent = nullptr,
                 Clock clock = {});

  // State, read by the window's tests.
  const schedule::SevenDays& sevenDays() const { return _sevenDays; }
  const QDateTime& selectedDate() const { return _selectedDate; }
  int selectedIndex() const { return _selectedIndex; }
  const schedule::ScheduleData& scheduleData() const { return _scheduleData; }
  bool isLoading() const { return _isLoading; }
  bool hasError() const { return _hasError; }
  int _selectedVideoCount() const;
  int _weekVideoCount() const;

  QCoro::Task<void> _loadScheduleData();
  void _onDateChanged(int index);
  void _onPageChanged(int index);
  void _scrollToSelectedDate(int index, bool animated = true);

  // Labels, counts and day pages again, from the clock's time now.
  void rebuild();

  QScrollArea* tabStrip() const { return tabStrip_; }
  DayPageView* dayPages() const { return pages_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void _buildHeader(QVBoxLayout* layout);
  void _buildDateTabs(QVBoxLayout* layout);
  void _buildDayPages(QVBoxLayout* layout);
  QWidget* buildDayPage(int index);
  void rebuildHeader(const QDateTime& now);
  void rebuildTabs(const QDateTime& now);
  void rebuildDayPage(int index);
  void setLoadState(bool loading, bool failed);
  void reload();
  void elideSubtitle();

  OpenVideo onOpenVideo_;
  BrowseServices services_;
  Clock clock_;
  platform::Generation loads_;

  schedule::SevenDays _sevenDays;
  QDateTime _selectedDate;
  int _selectedIndex = 3;
  schedule::ScheduleData _scheduleData;
  bool _isLoading = true;
  bool _hasError = false;
  int dataVersion_ = 0;

  QLabel* weekPill_ = nullptr;
  QLabel* syncPill_ = nullptr;
  QLabel* subtitle_ = nullptr;
  QString subtitleText_;
  IconButton* refresh_ = nullptr;
  QScrollArea* tabStrip_ = nullptr;
  QVariantAnimation* tabMotion_ = nullptr;
  std::array<ScheduleDateTab*, 7> tabs_{};
  DayPageView* pages_ = nullptr;
  std::array<int, 7> shownVersion_{};
  platform::LifetimeGuard lifetime_;  // last: its tokens end first
};

}  // namespace vorn
