#pragma once

// The Windows facts of the feedback device record. Qt-free (std types, UTF-8
// texts) so the Windows host's mingw-w64 project builds and tests it.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace vorn::platform {

using WindowsDetailValue = std::variant<std::string, std::int64_t>;
using WindowsDetails = std::vector<std::pair<std::string, WindowsDetailValue>>;

// The product name as the record shows it: every "10" becomes "11" above
// build 21999 (Windows 11 still calls itself "Windows 10" there).
std::string windowsDeviceModel(const std::string& productName, std::int64_t buildNumber);

// Seconds since 1970 as ISO-8601 in UTC ("1970-01-01T00:00:00.000Z").
std::string windowsInstallDateText(std::int64_t secondsSince1970);

#if defined(_WIN32)
// The details in the record's field order, from "device_model" to
// "windows_install_date"; nothing when any of them cannot be read.
std::optional<WindowsDetails> readWindowsDetails();
#endif

}  // namespace vorn::platform
