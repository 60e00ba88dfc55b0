#pragma once

#include <QString>
#include <optional>

#include "platform/core/errors.h"

namespace vorn {

// The failure of a play-URL resolution: message() is the text for the user,
// retryable() tells the player it may try again by itself. Only the five
// values below exist.
class VideoParseException : public platform::Error {
 public:
  // HTTP 401, or HTTP 200 with the body code 401.
  static VideoParseException sessionExpired();
  // HTTP 403, or HTTP 200 with the body code 403.
  static VideoParseException notPermitted();
  // HTTP status 500 or higher.
  static VideoParseException serviceFailed();
  // No reply at all (no connection, a time-out, a cancelled request).
  static VideoParseException noReply();
  // Any other reply.
  static VideoParseException parseFailed();

  // The value for a failing reply's HTTP status and business code, tested in
  // the order above; no status means there was no reply.
  static VideoParseException forReply(std::optional<int> httpStatus,
                                      std::optional<qint64> businessCode);

  bool retryable() const { return retryable_; }

 private:
  VideoParseException(const QString& message, bool retryable);

  bool retryable_;
};

}  // namespace vorn
