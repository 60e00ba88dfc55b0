#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>
#include "platform/core/json.h"
#include <optional>

#include "app/models/feedback_status.h"

namespace vorn {

// One feedback the user sent, with the service's answer.
struct FeedbackRecordModel {
  std::int64_t id = 0;
  QString feedbackType;
  QString content;
  FeedbackStatus status = FeedbackStatus::pending;
  std::optional<QString> adminRemark;
  QDateTime createdAt;
  QDateTime updatedAt;

  // The admin remark is there and not blank.
  bool hasAdminReply() const;

  // Reads a server map leniently; never fails. "id": a number truncated, else
  // its text as a decimal integer, else 0. "feedback_type" ("其他问题" for
  // null), "content" ("" for null) and "status" ("pending" for null) in their
  // text form; "admin_remark" none for null; "created_at" as ISO-8601, the
  // start of 1970 when null or unreadable; "updated_at" likewise, the created
  // time when null or unreadable. Times are local.
  static FeedbackRecordModel fromJson(const vorn::Json& map);
};

}  // namespace vorn
