#pragma once

#include <qcoro/qcorotask.h>

#include <QWidget>
#include <array>
#include <functional>
#include <map>
#include <memory>

#include "app/models/notification_model.h"
#include "app/features/messages/notification_detail_screen.h"
#include "app/features/messages/notification_tab_list.h"
#include "app/utils/single_shot_timer.h"
#include "platform/async/lifetime_guard.h"
#include "platform/core/json_fwd.h"

class QLabel;
class QPushButton;
class QStackedWidget;
class QTabBar;

namespace vorn {

class AppContext;

struct NotificationScreenServices {
  NotificationTabList::Services lists;
  // The services of each detail page opened from the centre.
  std::function<NotificationDetailServices()> detailServices;
  // The timers that hold back list reloads after a burst of reply signals.
  SingleShotTimerSource startTimer = qtSingleShotTimers();

  static NotificationScreenServices forWindow(AppContext& context, const ThemeController& theme);
};

// The message centre: for a guest a sign-in prompt; signed in, the unread
// line, four category tabs with unread badges and one list per category. A
// tapped notification opens its detail page inside the centre.
class NotificationScreen : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kRefreshDelayMs = 250;
  // Tabs in display order.
  static constexpr std::array<NotificationType, 4> kTabKinds{
      NotificationType::commentReply, NotificationType::feedbackReply, NotificationType::system,
      NotificationType::update};

  NotificationScreen(NotificationScreenServices services, std::function<void(vorn::Json)> onOpenVideo,
                     std::function<QCoro::Task<void>()> onOpenLogin, QWidget* parent = nullptr);
  ~NotificationScreen() override;

  // "99+" above 99, the count above 0, else nothing.
  static QString badgeText(qint64 count);

  int currentTab() const;
  // The list of a tab, when the signed-in view holds it.
  NotificationTabList* list(int tab) const;
  NotificationDetailScreen* detail() const { return detail_; }

  void refreshAll();

 private:
  bool signedIn() const;
  void rebuild();
  QWidget* buildGuestView();
  QWidget* buildSignedInView();
  void showTab(int tab);
  void renderCounts();
  void onAuthStateChanged();
  void onDataRefreshTypeChanged();
  void onRefreshTimer(NotificationType kind, int tab);
  void openDetail(NotificationModel notification);
  void closeDetail();
  QCoro::Task<void> markCurrentTabRead();

  NotificationScreenServices services_;
  std::function<void(vorn::Json)> onOpenVideo_;
  std::function<QCoro::Task<void>()> onOpenLogin_;
  QStackedWidget* stack_ = nullptr;
  QWidget* centre_ = nullptr;
  // Whether the view shown is the signed-in one.
  bool shownSignedIn_ = false;
  NotificationDetailScreen* detail_ = nullptr;
  QLabel* unreadLine_ = nullptr;
  QPushButton* markReadButton_ = nullptr;
  QTabBar* tabBar_ = nullptr;
  std::array<QLabel*, 4> badges_{};
  QStackedWidget* lists_ = nullptr;
  std::array<NotificationTabList*, 4> tabLists_{};
  // At most one pending reload per kind; destroying a handle cancels it.
  std::map<NotificationType, std::unique_ptr<QObject>> refreshTimers_;
  platform::LifetimeGuard lifetime_;
};

}  // namespace vorn
