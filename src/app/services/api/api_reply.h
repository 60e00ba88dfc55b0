#pragma once

#include <QString>
#include "platform/core/json.h"
#include <optional>

#include "platform/http/http_response.h"

namespace vorn::api_reply {

// Reading the service's reply shape {"code", "msg", "data"}. A "code" counts
// only as the number it is: a text holding a number is not a code.

// The body's member `key`, or null when the body is no object or lacks it.
const vorn::Json* member(const vorn::Json& body, const char* key);

// The body is an object whose "code" is the number 0 ("0 alone").
bool codeIsZero(const vorn::Json& body);

// HTTP status 200, an object body and "code" 0 ("200/0").
bool isSuccess(const platform::HttpResponse& reply);

// The body's member `key` in its text form when that is not empty.
std::optional<QString> nonEmptyText(const vorn::Json& body, const char* key);

// "data" when it is an object, else an empty object.
vorn::Json dataObject(const vorn::Json& body);

// A line on the debug console, through the log's masking step.
void console(const QString& line);

}  // namespace vorn::api_reply
