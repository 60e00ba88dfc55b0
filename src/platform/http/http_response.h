#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include "platform/core/json.h"

#include "platform/http/http_headers.h"
#include "platform/http/request_options.h"

namespace vorn::platform {

// A reply of the server (or one that a stage resolved a request with).
struct HttpResponse {
  int statusCode = 0;
  QString statusMessage;
  HttpHeaders headers;
  // By the request's response type: json gives the parsed body (null for an empty body; a body
  // that is not JSON gives its text as a JSON string, so callers that expect an object simply
  // find none); text gives the text; bytes leaves it null.
  vorn::Json data;
  // The body as received (empty when it was streamed into a sink).
  QByteArray body;
  // The request this reply answers, as the stages left it.
  RequestOptions requestOptions;
  // True when the client followed one or more redirects to get here.
  bool redirected = false;
  // The address that answered (after redirects).
  QUrl url;
};

}  // namespace vorn::platform
