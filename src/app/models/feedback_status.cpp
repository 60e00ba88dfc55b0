#include "app/models/feedback_status.h"

namespace vorn {

QString feedbackStatusLabel(FeedbackStatus status) {
  switch (status) {
    case FeedbackStatus::pending:
      return QStringLiteral("待处理");
    case FeedbackStatus::processing:
      return QStringLiteral("处理中");
    case FeedbackStatus::resolved:
      return QStringLiteral("已解决");
    case FeedbackStatus::closed:
      return QStringLiteral("已关闭");
  }
  return QStringLiteral("待处理");
}

FeedbackStatus feedbackStatusFromText(const QString& text) {
  if (text == QStringLiteral("processing")) return FeedbackStatus::processing;
  if (text == QStringLiteral("resolved")) return FeedbackStatus::resolved;
  if (text == QStringLiteral("closed")) return FeedbackStatus::closed;
  return FeedbackStatus::pending;
}

}  // namespace vorn
