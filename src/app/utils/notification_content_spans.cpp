#include "app/utils/notification_content_spans.h"

#include <QRegularExpression>

namespace vorn {

namespace {

const QRegularExpression& notificationUrlRegex() {
  static const QRegularExpression pattern(
      QStringLiteral(R"(https?://[a-zA-Z0-9\-._~:/?#\[\]@!$&()*+,;=%]+)"),
      QRegularExpression::CaseInsensitiveOption);
  return pattern;
}

void appendPlainNotificationSpan(std::vector<NotificationContentSpan>& spans, QString text) {
  if (!text.isEmpty()) {
    spans.push_back({std::move(text), false});
  }
}

}  // namespace

std::vector<NotificationContentSpan> notificationContentSpans(const QString& content) {
  std::vector<NotificationContentSpan> spans;
  qsizetype position = 0;
  auto matches = notificationUrlRegex().globalMatch(content);
  while (matches.hasNext()) {
    const auto match = matches.next();
    appendPlainNotificationSpan(spans, content.mid(position, match.capturedStart() - position));
    spans.push_back({match.captured(), true});
    position = match.capturedEnd();
  }
  appendPlainNotificationSpan(spans, content.mid(position));
  return spans;
}

}  // namespace vorn
