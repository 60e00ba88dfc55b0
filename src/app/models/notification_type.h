#pragma once

#include <QString>

#include "platform/core/json_fwd.h"

namespace vorn {

// The four kinds of notification; the value is the index callers use.
enum class NotificationType {
  system = 0,
  update = 1,
  feedbackReply = 2,
  commentReply = 3,
};

// "system", "update", "feedback_reply", "comment_reply": the query value of
// the inbox calls and the key of the kind in the unread counts.
QString wireText(NotificationType type);

// The server's "type": a number truncated (1 update, 2 feedback reply,
// 3 comment reply, any other system); a text compared exactly with the wire
// texts of update, feedback reply and comment reply; everything else system
// (so the text "1" is system).
NotificationType parseNotificationType(const vorn::Json& value);

}  // namespace vorn
