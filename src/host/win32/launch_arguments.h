#pragma once

#include <string>
#include <vector>

namespace vorn::host {

// UTF-8 of a wide text; empty for a null text and for one that is not valid
// UTF-16 (a lone surrogate).
std::string WideToUtf8(const wchar_t* text);

// The command-line arguments after the program name, as UTF-8 texts.
std::vector<std::string> ReadLaunchArguments();

}  // namespace vorn::host
