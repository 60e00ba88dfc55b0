#include "platform/engine/standard_codec.h"

#include <string>
#include <vector>

#include "platform/core/errors.h"

namespace vorn::platform {

bool isStandardCodecValue(const nlohmann::ordered_json& value) {
  // Walked with an explicit stack so that a deeply nested value cannot
  // exhaust the call stack.
  std::vector<const nlohmann::ordered_json*> pending{&value};
  while (!pending.empty()) {
    const auto* current = pending.back();
    pending.pop_back();
    switch (current->type()) {
      case nlohmann::ordered_json::value_t::null:
      case nlohmann::ordered_json::value_t::boolean:
      case nlohmann::ordered_json::value_t::number_integer:
      case nlohmann::ordered_json::value_t::number_unsigned:
      case nlohmann::ordered_json::value_t::number_float:
      case nlohmann::ordered_json::value_t::string:
        break;
      case nlohmann::ordered_json::value_t::array:
      case nlohmann::ordered_json::value_t::object:
        for (const auto& element : *current) pending.push_back(&element);
        break;
      case nlohmann::ordered_json::value_t::binary:
      case nlohmann::ordered_json::value_t::discarded:
        return false;
    }
  }
  return true;
}

void requireStandardCodecValue(const nlohmann::ordered_json& value, std::string_view what) {
  if (isStandardCodecValue(value)) return;
  throw InvalidArgumentError(std::string(what) + " cannot be carried by the standard codec");
}

}  // namespace vorn::platform
