#pragma once

#include <QString>
#include "platform/core/json.h"
#include <optional>

namespace vorn {

// The text form of a JSON value as the server or the store gave it: a text as
// it is, an integer in decimal, a real as JSON writes it ("1.5", "1.0"), a
// boolean as "true" or "false", a list or map as its JSON text. Nothing for
// null (and for an absent value).
std::optional<QString> jsonTextForm(const vorn::Json& value);

// A whole number read leniently: a number truncated towards zero (kept within
// the 64-bit range), anything else by its text form as a decimal integer, 0
// when that fails (null included).
qint64 jsonLenientInteger(const vorn::Json& value);

}  // namespace vorn
