#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vorn::testing {

// JSON text of `levels` nested containers around `innermost`, objects and
// lists taking turns: {"a":[{"a":[…]}]}. 100,000 levels are about 600 KB.
inline std::string nestedJson(std::size_t levels, std::string_view innermost = "1") {
  std::string text;
  text.reserve(levels * 6 + innermost.size());
  for (std::size_t level = 0; level < levels; ++level) text += level % 2 == 0 ? "{\"a\":" : "[";
  text += innermost;
  for (std::size_t level = levels; level > 0; --level) text += (level - 1) % 2 == 0 ? "}" : "]";
  return text;
}

// `text` with the first `placeholder` replaced by `levels` nested containers.
inline std::string withNestedJson(std::string text, std::string_view placeholder,
                                  std::size_t levels) {
  const std::size_t at = text.find(placeholder);
  if (at != std::string::npos) text.replace(at, placeholder.size(), nestedJson(levels));
  return text;
}

// Far past any depth limit: the depth that overflowed the stack when copied.
inline constexpr std::size_t kOverflowingDepth = 100'000;

}  // namespace vorn::testing
