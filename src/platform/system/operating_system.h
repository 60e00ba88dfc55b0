#pragma once

#include <QString>

namespace vorn::platform {

// The operating system the program runs on.
struct OperatingSystem {
  QString name;     // "windows", "linux", "macos", else the kernel's name
  QString version;  // product name and kernel version, e.g. "Debian GNU/Linux 12 (bookworm); 6.1.0"
  QString locale;   // the user's locale, e.g. "zh_CN"

  static OperatingSystem current();
};

}  // namespace vorn::platform
