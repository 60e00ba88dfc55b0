#pragma once

#include <QString>

#include "app/models/notification_model.h"
#include "platform/core/json_fwd.h"

namespace vorn::notification_detail {

// The extra data as a map: itself when it is one, the decoding of a
// non-empty text when that is a map, else an empty map (decoding errors too).
vorn::Json extraData(const NotificationModel& notification);
// The extra data's id under `key`, read leniently; 0 when missing or unreadable.
qint64 metadataId(const NotificationModel& notification, const QString& key);
// "feedback_id" when above 0, else the reference id.
qint64 feedbackId(const NotificationModel& notification);
// "comment_id" when above 0, else the reference id.
qint64 commentId(const NotificationModel& notification);
// "video_id"; no fallback.
qint64 videoId(const NotificationModel& notification);
qint64 parentCommentId(const NotificationModel& notification);

}  // namespace vorn::notification_detail
