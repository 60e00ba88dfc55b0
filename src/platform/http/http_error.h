#pragma once

#include <QString>
#include <optional>

#include "platform/core/errors.h"
#include "platform/http/http_response.h"
#include "platform/http/request_options.h"

namespace vorn::platform {

// A failed request. what() is Qt's error string for transport failures, or the client's own text
// for time-outs, cancellations and refused statuses.
class HttpError : public Error {
 public:
  enum class Kind {
    connectionTimeout,  // no connection within the connect time-out
    sendTimeout,        // the request body was not sent within the send time-out
    receiveTimeout,     // the reply was not received within the receive time-out
    badResponse,        // a reply whose status the status test refused (response() holds it)
    cancel,             // the request's cancel token was cancelled (or a stage cancelled it)
    connectionError,    // the network failed: refused, reset, closed, host not found, TLS
    responseTooLarge,   // the reply's body passed the request's limit (ResponseTooLargeError)
    unknown,            // anything else
  };

  HttpError(Kind kind, RequestOptions requestOptions, const QString& message,
            std::optional<HttpResponse> response = std::nullopt);

  // The cancellation error of a request whose token was cancelled: the token's reason, or
  // "Request cancelled" when none was given.
  static HttpError cancelled(RequestOptions requestOptions);

  Kind kind() const { return kind_; }
  const RequestOptions& requestOptions() const { return requestOptions_; }
  RequestOptions& requestOptions() { return requestOptions_; }
  const std::optional<HttpResponse>& response() const { return response_; }
  std::optional<HttpResponse>& response() { return response_; }

  // The kind's name as written in code, e.g. "receiveTimeout".
  static QString kindName(Kind kind);

 private:
  Kind kind_;
  RequestOptions requestOptions_;
  std::optional<HttpResponse> response_;
};

}  // namespace vorn::platform
