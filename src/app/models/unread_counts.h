#pragma once

#include <QString>
#include <map>

#include "platform/core/json_fwd.h"

namespace vorn {

// Unread notifications per kind: the wire texts of the kinds and, when the
// service sends it, "total".
using UnreadCounts = std::map<QString, qint64>;

// The service's map converted entry by entry: a number truncated, any other
// value read as a decimal integer from its text form, 0 when that fails
// (null gives 0). Anything but a map gives no entries.
UnreadCounts unreadCountsFromJson(const vorn::Json& map);

}  // namespace vorn
