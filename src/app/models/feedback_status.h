#pragma once

#include <QString>

namespace vorn {

// Where a feedback record stands, in this order.
enum class FeedbackStatus { pending, processing, resolved, closed };

// The label shown to the user ("待处理", "处理中", "已解决", "已关闭").
QString feedbackStatusLabel(FeedbackStatus status);

// "processing", "resolved" and "closed" give those members; anything else pending.
FeedbackStatus feedbackStatusFromText(const QString& text);

}  // namespace vorn
