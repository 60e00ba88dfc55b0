#include "app/models/feedback_history_response.h"

namespace vorn {

using Json = vorn::Json;

FeedbackHistoryResponse FeedbackHistoryResponse::fromJson(const Json& data) {
  FeedbackHistoryResponse response;
  if (!data.is_object()) return response;
  const auto items = data.find("items");
  if (items != data.end() && items->is_array()) {
    for (const Json& item : *items) {
      if (item.is_object()) response.items.push_back(FeedbackRecordModel::fromJson(item));
    }
  }
  const auto hasMore = data.find("has_more");
  response.hasMore = hasMore != data.end() && hasMore->is_boolean() && hasMore->get<bool>();
  return response;
}

}  // namespace vorn
