#include "launch_arguments.h"

#include <windows.h>
#include <shellapi.h>

#include <cwchar>

namespace vorn::host {

std::string WideToUtf8(const wchar_t* text) {
  if (!text) return {};
  const int needed =
      WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, nullptr, 0, nullptr, nullptr);
  if (needed <= 1) return {};
  std::string utf8(static_cast<std::size_t>(needed - 1), '\0');
  const int converted = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text,
                                            static_cast<int>(std::wcslen(text)), utf8.data(),
                                            needed - 1, nullptr, nullptr);
  if (converted == 0) return {};
  return utf8;
}

std::vector<std::string> ReadLaunchArguments() {
  int count = 0;
  wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!arguments) return {};
  std::vector<std::string> texts;
  for (int index = 1; index < count; ++index) texts.push_back(WideToUtf8(arguments[index]));
  LocalFree(arguments);
  return texts;
}

}  // namespace vorn::host
