#pragma once

#include <QString>
#include <chrono>
#include <functional>

#include "platform/http/http_headers.h"
#include "platform/http/request_options.h"

namespace vorn::platform {

// A client's base options: what every request gets unless it sets its own.
struct HttpClientOptions {
  QString baseUrl;
  // Sent with every request; a request's own field of the same name wins.
  HttpHeaders headers;
  // Zero means no limit.
  std::chrono::milliseconds connectTimeout{0};
  std::chrono::milliseconds sendTimeout{0};
  std::chrono::milliseconds receiveTimeout{0};
  // Empty: statuses 200 to 299 are replies.
  std::function<bool(int)> validateStatus;
  // The most body bytes of a reply; negative means no limit.
  qint64 maxBodyBytes = -1;

  // Fills what `options` leaves unset (base URL, headers it lacks, time-outs, status test, body
  // limit).
  // Applying it twice changes nothing more.
  RequestOptions applyTo(RequestOptions options) const;

  static bool isSuccessStatus(int status) { return status >= 200 && status <= 299; }
};

}  // namespace vorn::platform
