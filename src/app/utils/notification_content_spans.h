#pragma once

#include <QString>
#include <vector>

namespace vorn {

// A piece of a notification's content: plain text or a web link.
struct NotificationContentSpan {
  QString text;
  bool isLink = false;

  bool operator==(const NotificationContentSpan&) const = default;
};

// Splits server text into plain and link spans. A link starts with "http://"
// or "https://" in any letter case and runs over the ASCII characters a URL
// may hold, so a trailing ")" or "," belongs to it while a space or a
// full-width punctuation mark ends it. Empty plain pieces are left out; text
// without a link is one plain span (none for an empty text).
std::vector<NotificationContentSpan> notificationContentSpans(const QString& content);

}  // namespace vorn
