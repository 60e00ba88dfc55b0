#pragma once

#include <QByteArray>
#include <exception>
#include <optional>

#include "app/utils/safe_error.h"
#include "platform/http/http_response.h"

namespace vorn::probe {

// What the probe prints.
//   standard output, for a reply:  "HTTP <status>" and a line break, then the
//                                  opened reply as JSON, indented by two spaces,
//                                  and a line break
//   standard error, for a failure: "vorn-api-probe: " and the text a screen
//                                  would show (safeErrorMessage), then
//                                  "vorn-api-probe: " and the error's own text
class ProbeReport {
 public:
  static QByteArray replyText(const platform::HttpResponse& reply);
  static QByteArray failureText(const std::exception_ptr& error, SafeErrorKind kind);
  // The kind a screen would report a failed request with: a refused status
  // is the service's, any other failure of the transport the network's.
  static SafeErrorKind requestFailureKind(const std::exception_ptr& error);
  // The reply a failed request still carries (a refused status), if any.
  static std::optional<platform::HttpResponse> replyOf(const std::exception_ptr& error);
};

}  // namespace vorn::probe
