#pragma once

// The profile page's readings of the signed-in user and its dialogs' checks:
// pure functions over texts and JSON values.

#include <QDateTime>
#include <QString>
#include <chrono>
#include <exception>
#include <optional>

#include "platform/core/json_fwd.h"

namespace vorn::platform {
struct HttpResponse;
}

namespace vorn::profile_rules {

inline constexpr int kNicknameMaxCodePoints = 6;
inline constexpr int kFeedbackMaxLength = 500;
inline constexpr int kMinimumPasswordLength = 6;

// The avatar letter of a signed-in user: the first user-perceived character
// of the trimmed display name, upper-cased; "U" for an empty name.
QString avatarLetter(const QString& displayName);

// The stored VIP flag: true, the integer 1, or a value whose text in lower
// case is "true".
bool vipFlagOf(const vorn::Json& value);

// The expiry instant of the stored "vip_expire" text, in local time.
std::optional<QDateTime> vipExpireDate(const QString& storedText);
// "YYYY-MM-DD" of the local date (the year not padded).
QString localDateText(const QDateTime& date);

// The first `count` code points of the text.
QString firstCodePoints(const QString& text, int count);
int codePointCount(const QString& text);

// The feedback contact check: ^[\w-]+(\.[\w-]+)*@[\w-]+(\.[\w-]+)+$ with ASCII
// word characters.
bool isValidFeedbackEmail(const QString& text);

// The message of a service reply: "msg", else "message", else the fallback;
// a reply that is no object counts as an empty one.
QString replyMessage(const vorn::Json& body, const QString& fallback);

// The service accepted the request: HTTP status 200 and "code" 0.
bool isAcceptedReply(const platform::HttpResponse& reply);

// A failure's text for the screen: its first "Exception: " removed and any
// address, token or credential masked.
QString shownFailureText(const QString& text);

// The feedback dialog's message for a failed submission: the HTTP client's
// status texts, else the failure's own text (shownFailureText).
QString feedbackFailureMessage(const std::exception_ptr& failure);

// The security-questions dialog's message for a failure: its own text
// (shownFailureText).
QString securityFailureMessage(const std::exception_ptr& failure);

}  // namespace vorn::profile_rules
