#include "app/features/messages/notification_detail_ids.h"

#include "app/utils/json_text.h"
#include "platform/core/json.h"
#include "platform/core/json_parse.h"

namespace vorn::notification_detail {

vorn::Json extraData(const NotificationModel& notification) {
  const vorn::Json& extra = notification.extraData();
  if (extra.is_object()) {
    return extra;
  }
  if (extra.is_string() && !extra.get<std::string>().empty()) {
    std::optional<vorn::Json> decoded = vorn::tryParseJson(extra.get_ref<const std::string&>());
    if (decoded && decoded->is_object()) {
      return std::move(*decoded);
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
