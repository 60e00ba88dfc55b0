#pragma once

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QString>
#include <optional>

#include "app/models/notification_model.h"
#include "app/models/unread_counts.h"
#include "app/services/notifications/notification_ws_service.h"
#include "platform/async/lifetime_guard.h"

namespace vorn {

class AuthService;
class NotificationService;

// The window's unread counts per kind (the sidebar badge, the tabs of the
// notification centre) and the kind of notification data the service just
// announced as changed. Kept up to date from the notification socket, after
// marking read, and when asked. One per window, started on first use.
class NotificationController : public QObject {
  Q_OBJECT

 public:
  // All three must outlive the controller.
  NotificationController(AuthService& auth, NotificationService& service,
                         NotificationWsService& socket, QObject* parent = nullptr);
  ~NotificationController() override;

  // Once: listens to the socket and refreshes the counts.
  void start();

  const UnreadCounts& counts() const { return counts_; }
  // "total" when the service sent it, else the sum of all counts.
  qint64 totalUnread() const;
  qint64 countFor(NotificationType type) const;
  // "feedback_reply" or "comment_reply" after the service announced new
  // data of that kind; absent first, so that a repeat is heard as a change.
  const std::optional<QString>& dataRefreshType() const { return dataRefreshType_; }

  // Signed in: the service's counts replace the current ones unless it gave
  // none (a failed refresh keeps the badge). Signed out: the counts are cleared.
  QCoro::Task<void> fetchUnreadCounts();
  // Marks one notification read (inbox or global); refreshes the counts after.
  QCoro::Task<void> markRead(NotificationModel notification);
  // Marks every notification of a kind read. System and update notices are
  // marked in the global list and in the inbox, always both; true when either
  // succeeded. False without a signed-in user.
  QCoro::Task<bool> markAllRead(NotificationType type);

 signals:
  // The counts were replaced or cleared.
  void countsChanged();
  void dataRefreshTypeChanged();

 private:
  void onWsMessage(const QString& type, const vorn::Json& data);
  void replaceCounts(UnreadCounts counts);
  void setDataRefreshType(std::optional<QString> type);
  // At most one count refresh in flight and one queued behind it, whatever
  // arrives: a burst of socket messages costs two requests, the last of which
  // starts after the burst's last message.
  void refreshInBackground();
  QCoro::Task<void> runQueuedRefreshes();

  AuthService& auth_;
  NotificationService& service_;
  NotificationWsService& socket_;
  bool started_ = false;
  std::optional<NotificationWsService::ListenerId> listener_;
  UnreadCounts counts_;
  std::optional<QString> dataRefreshType_;
  bool refreshRunning_ = false;
  bool refreshQueued_ = false;

  // Last member: its tokens end before anything else of the controller.
  platform::LifetimeGuard lifetime_;
};

}  // namespace vorn
