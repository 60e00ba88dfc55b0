#include "app/models/notification_model.h"

#include "app/utils/iso_date_time.h"
#include "app/utils/json_text.h"

namespace vorn {

using Json = vorn::Json;

namespace {

Json notificationMember(const Json& map, const char* key) { return map.value(key, Json()); }

QString mapTextOf(const Json& map, const char* key) {
  return jsonTextForm(notificationMember(map, key)).value_or(QString());
}

bool isNumberEqualTo(const Json& value, double number) {
  return value.is_number() && value.get<double>() == number;
}

QDateTime creationTimeOf(const Json& map) {
  Json value = notificationMember(map, "created_at");
  if (value.is_null()) value = notificationMember(map, "createdAt");
  if (const std::optional<QString> text = jsonTextForm(value)) {
    if (const std::optional<QDateTime> parsed = parseIsoDateTime(*text)) {
      return parsed->toLocalTime();
    }
  }
  return QDateTime::currentDateTime();
}

}  // namespace

NotificationModel NotificationModel::fromJson(const Json& source, bool isUserInbox) {
  const Json map = source.is_object() ? source : Json::object();
  NotificationModel model;
  model.id_ = mapTextOf(map, "id");
  model.title_ = mapTextOf(map, "title");
  model.content_ = mapTextOf(map, "content");
  model.type_ = parseNotificationType(notificationMember(map, "type"));
  model.createdAt_ = creationTimeOf(map);
  const Json actionData = notificationMember(map, "action_data");
  if (actionData.is_object()) model.actionData_ = actionData;
  const Json active = notificationMember(map, "is_active");
  model.isActive_ = !(active == Json(false) || isNumberEqualTo(active, 0));
  const Json read = notificationMember(map, "is_read");
  model.isRead_ = read == Json(true) || isNumberEqualTo(read, 1);
  model.refId_ = notificationMember(map, "ref_id");
  model.extraData_ = notificationMember(map, "extra_data");
  model.isUserInbox_ = isUserInbox || notificationMember(map, "is_user_inbox") == Json(true);
  return model;
}

NotificationModel NotificationModel::copyWith() const {
  NotificationModel copy = *this;
  copy.isRead_ = true;
  return copy;
}

QString NotificationModel::formattedTime(const QDateTime& now) const {
  const qint64 elapsedMs = createdAt_.msecsTo(now);
  const qint64 days = elapsedMs / (24 * 60 * 60 * 1000);
  if (days > 365) return QString::number(days / 365) + QStringLiteral("年前");
  if (days > 30) return QString::number(days / 30) + QStringLiteral("个月前");
  if (days > 0) return QString::number(days) + QStringLiteral("天前");
  const qint64 hours = elapsedMs / (60 * 60 * 1000);
  if (hours > 0) return QString::number(hours) + QStringLiteral("小时前");
  const qint64 minutes = elapsedMs / (60 * 1000);
  if (minutes < 1) return QStringLiteral("刚刚");
  return QString::number(minutes) + QStringLiteral("分钟前");
}

}  // namespace vorn
