#include "app/screens/notifications/notification_detail_ids.h"

#include "app/utils/json_text.h"
#include "platform/core/json.h"

namespace vorn::notification_detail {

vorn::Json extraData(const NotificationModel& notification) {
  const vorn::Json& extra = notification.extraData();
  if (extra.is_object()) {
    return extra;
  }
  if (extra.is_string() && !extra.get<std::string>().empty()) {
    const vorn::Json decoded = vorn::Json::parse(extra.get<std::string>(), nullptr, false);
    if (decoded.is_object()) {
      return decoded;
    }
  }
  return vorn::Json::object();
}

qint64 metadataId(const NotificationModel& notification, const QString& key) {
  const vorn::Json extra = extraData(notification);
  const auto found = extra.find(key.toStdString());
  return found == extra.end() ? 0 : jsonLenientInteger(*found);
}

namespace {

qint64 idOrReferenceId(const NotificationModel& notification, const QString& key) {
  const qint64 id = metadataId(notification, key);
  return id > 0 ? id : jsonLenientInteger(notification.refId());
}

}  // namespace

qint64 feedbackId(const NotificationModel& notification) {
  return idOrReferenceId(notification, QStringLiteral("feedback_id"));
}

qint64 commentId(const NotificationModel& notification) {
  return idOrReferenceId(notification, QStringLiteral("comment_id"));
}

qint64 videoId(const NotificationModel& notification) {
  return metadataId(notification, QStringLiteral("video_id"));
}

qint64 parentCommentId(const NotificationModel& notification) {
  return metadataId(notification, QStringLiteral("parent_comment_id"));
}

}  // namespace vorn::notification_detail
