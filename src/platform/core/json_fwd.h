#pragma once

// The one JSON type of the program: member order and the integer/real/text
// kinds of server replies, video maps and preference values are kept, and
// objects find their members through a hash index (linear-time building).
// Headers include this forward header; .cpp files that read or build values
// include "platform/core/json.h", and read outside text with vorn::parseJson
// ("platform/core/json_parse.h").
#include <nlohmann/json_fwd.hpp>

namespace vorn {

template <class Key, class Value, class IgnoredLess, class IgnoredAllocator>
class JsonObjectMap;

using Json = nlohmann::basic_json<JsonObjectMap>;

}  // namespace vorn
