#include "title_bar_theme.h"

#include <dwmapi.h>

#include <cwchar>

namespace vorn::host {

namespace {
constexpr DWORD kUseImmersiveDarkMode = 20;
WindowAttributeSetter attributeSetter = &DwmSetWindowAttribute;
}  // namespace

void SetWindowAttributeSetter(WindowAttributeSetter setter) {
  attributeSetter = setter ? setter : &DwmSetWindowAttribute;
}

void ApplyTitleBarTheme(HWND window) {
  DWORD lightTheme = 0;
  DWORD size = sizeof(lightTheme);
  const LSTATUS status = RegGetValueW(
      HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
      L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &lightTheme, &size);
  if (status != ERROR_SUCCESS) return;
  const BOOL dark = lightTheme == 0 ? TRUE : FALSE;
  attributeSetter(window, kUseImmersiveDarkMode, &dark, sizeof(dark));
}

bool IsAppThemeSettingChange(UINT message, LPARAM lparam) {
  if (message != WM_SETTINGCHANGE || lparam == 0) return false;
  return std::wcscmp(reinterpret_cast<const wchar_t*>(lparam), L"ImmersiveColorSet") == 0;
}

}  // namespace vorn::host
