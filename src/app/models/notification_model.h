#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

#include "app/models/notification_type.h"
#include "platform/core/json.h"

namespace vorn {

// One notification of the global list or of the user's inbox, as the
// notification centre shows it. Immutable: marking it read gives a copy.
class NotificationModel {
 public:
  // Reads a server map leniently; never fails. "id", "title" and "content" in
  // their text form (null: ""); "type" through parseNotificationType;
  // "created_at", else "createdAt", as ISO-8601 in local time (now when
  // neither reads); "action_data" when it is a map; "is_active" false only for
  // false or 0; "is_read" true only for true or 1; "ref_id" and "extra_data"
  // as they are; from the user's inbox when `isUserInbox` or "is_user_inbox"
  // is true.
  static NotificationModel fromJson(const vorn::Json& map, bool isUserInbox = false);

  const QString& id() const { return id_; }
  const QString& title() const { return title_; }
  const QString& content() const { return content_; }
  NotificationType type() const { return type_; }
  const QDateTime& createdAt() const { return createdAt_; }
  const std::optional<vorn::Json>& actionData() const { return actionData_; }
  bool isActive() const { return isActive_; }
  bool isRead() const { return isRead_; }
  const vorn::Json& refId() const { return refId_; }
  const vorn::Json& extraData() const { return extraData_; }
  bool isUserInbox() const { return isUserInbox_; }

  // The same notification, read.
  NotificationModel copyWith() const;

  // The age of the notification at `now`: "N年前" over 365 days, "N个月前"
  // over 30 days, "N天前", "N小时前", "N分钟前", and "刚刚" under a minute
  // or in the future.
  QString formattedTime(const QDateTime& now = QDateTime::currentDateTime()) const;

 private:
  QString id_;
  QString title_;
  QString content_;
  NotificationType type_ = NotificationType::system;
  QDateTime createdAt_;
  std::optional<vorn::Json> actionData_;
  bool isActive_ = true;
  bool isRead_ = false;
  vorn::Json refId_;
  vorn::Json extraData_;
  bool isUserInbox_ = false;
};

}  // namespace vorn
