#pragma once

#include <QString>

namespace vorn {

// The masking step every diagnostic line and every console message that
// carries a reply or an error passes. Replaces, in this order and in any
// letter case: bearer tokens ("Bearer [REDACTED]"), credential key-value
// pairs such as "password": "…" or deviceId=… ("[REDACTED]"), credential
// query parameters ("[REDACTED]"), bearer tokens again, and http, https, ws
// and wss addresses ("[REDACTED_URL]"). Keys are whole words: "session" and
// "token" are credentials, "sessionId" and "tokenFingerprint" are not.
QString sanitizeForLog(const QString& text);

}  // namespace vorn
