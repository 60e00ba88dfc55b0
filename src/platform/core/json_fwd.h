#pragma once

// The one JSON type of the program: member order and the integer/real/text
// kinds of server replies, video maps and preference values are kept. Headers
// include this forward header; .cpp files that read or build values include
// "platform/core/json.h".
#include <nlohmann/json_fwd.hpp>

namespace vorn {
using Json = nlohmann::ordered_json;
}  // namespace vorn
