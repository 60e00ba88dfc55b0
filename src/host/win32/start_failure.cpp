#include "start_failure.h"

#include <windows.h>

#include <cstdio>

namespace vorn::host {

namespace {

constexpr wchar_t kProductName[] = L"澜屿视频";

std::wstring Utf8ToWide(const std::string& text) {
  if (text.empty()) return {};
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
  if (length <= 0) return {};
  std::wstring wide(length, L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), wide.data(), length);
  return wide;
}

}  // namespace

std::string StartFailureLine(const std::string& text) { return "vorn_desktop: " + text; }

void ReportStartFailure(const std::string& text) {
  const std::string line = StartFailureLine(text);
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
  MessageBoxW(nullptr, Utf8ToWide(line).c_str(), kProductName,
              MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

}  // namespace vorn::host
