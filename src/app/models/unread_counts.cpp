#include "app/models/unread_counts.h"

#include "app/utils/json_text.h"
#include "platform/core/json.h"

namespace vorn {

UnreadCounts unreadCountsFromJson(const vorn::Json& map) {
  UnreadCounts counts;
  if (!map.is_object()) return counts;
  for (const auto& [key, value] : map.items()) {
    counts[QString::fromStdString(key)] = jsonLenientInteger(value);
  }
  return counts;
}

}  // namespace vorn
