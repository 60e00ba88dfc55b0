#pragma once

#include <qcoro/qcorotask.h>

#include <QString>
#include <vector>

#include "app/models/notification_model.h"
#include "app/models/unread_counts.h"

namespace vorn::platform {
class HttpClient;
}

namespace vorn {

// The notification calls of the service, through the window's shared HTTP
// client (its base URL, credentials, sealing and status test). Reads never
// fail: any failure gives an empty result. The mark calls give true exactly
// when the HTTP status is 200, whatever the body says. One per window.
class NotificationService {
 public:
  static constexpr int kPageSize = 20;

  // The client must outlive the service and its requests.
  explicit NotificationService(platform::HttpClient& client) : client_(client) {}

  // The converted "data" map of an accepted reply ("code" 0); else empty.
  QCoro::Task<UnreadCounts> getUnreadCounts();
  // One page of the global list, only the notifications of `kind`, in the
  // service's order (so a page may hold fewer than 20 while more follow).
  QCoro::Task<std::vector<NotificationModel>> getNotifications(int page, NotificationType kind);
  // One page of the inbox of the kind with that wire text; an "extra_data"
  // that is a JSON text is replaced by its value.
  QCoro::Task<std::vector<NotificationModel>> getUserNotifications(int page, QString kind);
  QCoro::Task<bool> markGlobalRead(QString id);
  QCoro::Task<bool> markRead(QString id);
  QCoro::Task<bool> markAllGlobalRead(QString kind);
  QCoro::Task<bool> markAllRead(QString kind);

 private:
  platform::HttpClient& client_;
};

}  // namespace vorn
