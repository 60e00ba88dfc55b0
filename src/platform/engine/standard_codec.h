#pragma once

#include "platform/core/json.h"
#include <string_view>

namespace vorn::platform {

// Whether `value` holds only the kinds that method calls carry between an
// engine and its peers: null, bool, integer, real, text, list and text-keyed
// map, at any depth. Binary values (and discarded parse results) are refused.
bool isStandardCodecValue(const vorn::Json& value);

// Throws InvalidArgumentError "<what> cannot be carried by the standard codec"
// when `value` is not a standard codec value.
void requireStandardCodecValue(const vorn::Json& value, std::string_view what);

}  // namespace vorn::platform
