#pragma once

#include <qcoro/qcorotask.h>

#include <QWidget>
#include <functional>
#include <vector>

#include "app/models/notification_model.h"
#include "platform/async/lifetime_guard.h"

class QSpacerItem;
class QVBoxLayout;

namespace vorn {

class AuthService;
class NotificationCard;
class NotificationController;
class NotificationService;
class PullToRefreshArea;
class ThemeController;

// Page 1 of system and update notices: the active global items and the inbox,
// an inbox item replacing a global one of the same id, newest first.
std::vector<NotificationModel> mergeGlobalAndInbox(const std::vector<NotificationModel>& global,
                                                   const std::vector<NotificationModel>& inbox);

// One kind's paged list of the notification centre: cards, endless scroll and
// pull to refresh. A tap marks an unread item read, then hands it on.
class NotificationTabList : public QWidget {
  Q_OBJECT

 public:
  struct Services {
    AuthService& auth;
    NotificationService& service;
    NotificationController& controller;
    const ThemeController& theme;
  };
  static constexpr int kPageSize = 20;
  static constexpr int kEndlessScrollMargin = 300;

  NotificationTabList(Services services, NotificationType kind,
                      std::function<void(NotificationModel)> onOpenDetail,
                      QWidget* parent = nullptr);
  ~NotificationTabList() override;

  NotificationType kind() const { return kind_; }
  const std::vector<NotificationModel>& items() const { return items_; }
  const std::vector<NotificationCard*>& cards() const { return cards_; }
  bool isLoading() const { return loading_; }
  bool hasMore() const { return hasMore_; }

  // Loads the next page, or page 1 again with `refresh`; refused while a
  // load runs, when nobody is signed in, or at the end without `refresh`.
  void load(bool refresh = false);
  // Voids a load in flight, empties the list and loads page 1 when signed in.
  void refreshForAuthState();
  void markAllReadLocally();

 private:
  QCoro::Task<void> loadTask(bool refresh);
  QCoro::Task<std::vector<NotificationModel>> fetchPage(int page);
  QCoro::Task<void> tap(NotificationModel notification);
  QCoro::Task<void> pullRefresh();
  void buildListParts();
  void render();
  void syncCards();
  static bool showsSame(const NotificationModel& shown, const NotificationModel& item);
  NotificationCard* buildCard(const NotificationModel& notification, int index);
  void onScrolled();

  Services services_;
  NotificationType kind_;
  std::function<void(NotificationModel)> onOpenDetail_;
  std::vector<NotificationModel> items_;
  bool loading_ = false;
  bool hasMore_ = true;
  int nextPage_ = 1;
  int generation_ = 0;
  PullToRefreshArea* area_ = nullptr;
  QWidget* content_ = nullptr;
  QVBoxLayout* layout_ = nullptr;
  // The cards, one per item in order.
  std::vector<NotificationCard*> cards_;
  QWidget* spinner_ = nullptr;
  QWidget* empty_ = nullptr;
  QSpacerItem* trailingSpace_ = nullptr;
  platform::LifetimeGuard lifetime_;
};

}  // namespace vorn
