#pragma once

#include "platform/core/json.h"
#include <vector>

#include "app/models/feedback_record_model.h"

namespace vorn {

// One page of the user's feedback history.
struct FeedbackHistoryResponse {
  std::vector<FeedbackRecordModel> items;
  bool hasMore = false;

  // The "data" object of the history reply: "items" when it is a list, its
  // maps each read as a record (anything else skipped); has-more only when
  // "has_more" is the boolean true. Never fails.
  static FeedbackHistoryResponse fromJson(const vorn::Json& data);
};

}  // namespace vorn
