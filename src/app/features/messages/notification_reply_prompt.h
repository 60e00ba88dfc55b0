#pragma once

#include <qcoro/qcorotask.h>

#include <QString>
#include <optional>

class QWidget;

namespace vorn {

class ThemeController;

// `text` cut to at most `limit` UTF-16 units at a character boundary: a
// surrogate pair that would be split goes whole.
QString cutAtCharacterBoundary(const QString& text, int limit);

// The reply dialog of the notification detail page: a themed modal over
// `host` ("notificationReplyDialog") with a field, a counter "n/500" and the
// buttons "取消" and "发送". The field keeps at most 500 units (cut at a
// character boundary). Gives the typed text on "发送"; nothing when
// cancelled, dismissed or when `host` goes away.
QCoro::Task<std::optional<QString>> promptNotificationReply(QWidget* host,
                                                            const ThemeController& theme);

}  // namespace vorn
