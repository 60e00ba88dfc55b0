#include "app/models/feedback_record_model.h"

#include "app/utils/iso_date_time.h"
#include "app/utils/json_text.h"

namespace vorn {

using Json = vorn::Json;

namespace {

Json recordMember(const Json& map, const char* key) {
  if (!map.is_object()) return nullptr;
  return map.value(key, Json());
}

std::optional<QDateTime> dateOf(const Json& value) {
  const std::optional<QString> text = jsonTextForm(value);
  if (!text) return std::nullopt;
  const std::optional<QDateTime> parsed = parseIsoDateTime(*text);
  if (!parsed) return std::nullopt;
  return parsed->toLocalTime();
}

}  // namespace

bool FeedbackRecordModel::hasAdminReply() const {
  return adminRemark && !adminRemark->trimmed().isEmpty();
}

FeedbackRecordModel FeedbackRecordModel::fromJson(const Json& map) {
  FeedbackRecordModel record;
  record.id = jsonLenientInteger(recordMember(map, "id"));
  record.feedbackType =
      jsonTextForm(recordMember(map, "feedback_type")).value_or(QStringLiteral("其他问题"));
  record.content = jsonTextForm(recordMember(map, "content")).value_or(QString());
  record.status = feedbackStatusFromText(
      jsonTextForm(recordMember(map, "status")).value_or(QStringLiteral("pending")));
  record.adminRemark = jsonTextForm(recordMember(map, "admin_remark"));
  record.createdAt = dateOf(recordMember(map, "created_at"))
                         .value_or(QDateTime::fromMSecsSinceEpoch(0).toLocalTime());
  record.updatedAt = dateOf(recordMember(map, "updated_at")).value_or(record.createdAt);
  return record;
}

}  // namespace vorn
