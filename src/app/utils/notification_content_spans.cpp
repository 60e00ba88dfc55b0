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

QString notificationContentHtml(const std::vector<NotificationContentSpan>& spans,
                                const QString& linkColor) {
  QString html = QStringLiteral("<span style=\"white-space:pre-wrap;\">");
  for (std::size_t index = 0; index < spans.size(); ++index) {
    QString escaped = spans[index].text.toHtmlEscaped();
    if (spans[index].isLink) {
      html += QStringLiteral("<a href=\"#%1\" style=\"color:%2; text-decoration:underline;\">%3</a>")
                  .arg(index)
                  .arg(linkColor.toHtmlEscaped(), escaped);
    } else {
      html += escaped;
    }
  }
  html += QStringLiteral("</span>");
  return html;
}

}  // namespace vorn
