#pragma once

#include <QtGlobal>

#include "platform/http/http_error.h"

namespace vorn::platform {

// A reply body larger than the caller's limit (kind responseTooLarge, which a plain HttpError
// keeps once stages have passed it on). Raised before any byte of the body is taken when the
// declared "Content-Length" is over the limit, else as soon as the count of received bytes
// passes it.
class ResponseTooLargeError : public HttpError {
 public:
  ResponseTooLargeError(RequestOptions requestOptions, qint64 limit, bool byDeclaredLength);

  qint64 limit() const { return limit_; }
  // True when the declared length gave it away before the body was read.
  bool byDeclaredLength() const { return byDeclaredLength_; }

 private:
  qint64 limit_;
  bool byDeclaredLength_;
};

}  // namespace vorn::platform
