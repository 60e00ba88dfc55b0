#pragma once

#include <exception>
#include <functional>
#include <string>

namespace vorn::testing {

// The text of what `action` throws, or "(no failure)".
inline std::string failureText(const std::function<void()>& action) {
  try {
    action();
  } catch (const std::exception& error) {
    return error.what();
  }
  return "(no failure)";
}

}  // namespace vorn::testing
