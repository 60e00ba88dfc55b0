#include "platform/engine/standard_codec.h"

#include <string>
#include <vector>

#include "platform/core/errors.h"

namespace vorn::platform {

bool isStandardCodecValue(const vorn::Json& value) {
  // Walked with an explicit stack so that a deeply nested value cannot
  // exhaust the call stack.
  std::vector<const vorn::Json*> pending{&value};
  while (!pending.empty()) {
    const auto* current = pending.back();
    pending.pop_back();
    switch (current->type()) {
      case vorn::Json::value_t::null:
      case vorn::Json::value_t::boolean:
      case vorn::Json::value_t::number_integer:
      case vorn::Json::value_t::number_unsigned:
      case vorn::Json::value_t::number_float:
      case vorn::Json::value_t::string:
        break;
      case vorn::Json::value_t::array:
      case vorn::Json::value_t::object:
        for (const auto& element : *current) pending.push_back(&element);
        break;
      case vorn::Json::value_t::binary:
      case vorn::Json::value_t::discarded:
        return false;
    }
  }
  return true;
}

void requireStandardCodecValue(const vorn::Json& value, std::string_view what) {
  if (isStandardCodecValue(value)) return;
  throw InvalidArgumentError(std::string(what) + " cannot be carried by the standard codec");
}

}  // namespace vorn::platform
