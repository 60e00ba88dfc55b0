#include "app/models/notification_type.h"

#include <cmath>

#include "platform/core/json.h"

namespace vorn {

QString wireText(NotificationType type) {
  switch (type) {
    case NotificationType::system:
      return QStringLiteral("system");
    case NotificationType::update:
      return QStringLiteral("update");
    case NotificationType::feedbackReply:
      return QStringLiteral("feedback_reply");
    case NotificationType::commentReply:
      return QStringLiteral("comment_reply");
  }
  return QStringLiteral("system");
}

NotificationType parseNotificationType(const vorn::Json& value) {
  if (value.is_number()) {
    const double number = std::trunc(value.get<double>());
    if (number == 1) return NotificationType::update;
    if (number == 2) return NotificationType::feedbackReply;
    if (number == 3) return NotificationType::commentReply;
    return NotificationType::system;
  }
  if (value.is_string()) {
    const std::string& text = value.get_ref<const std::string&>();
    if (text == "update") return NotificationType::update;
    if (text == "feedback_reply") return NotificationType::feedbackReply;
    if (text == "comment_reply") return NotificationType::commentReply;
  }
  return NotificationType::system;
}

}  // namespace vorn
