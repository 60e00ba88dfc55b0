#pragma once

#include <windows.h>

namespace vorn::host {

// Makes the window's title bar dark when the user's app theme is dark
// ("AppsUseLightTheme" 0) and light for any other number; a missing value, or
// one that is not a DWORD, leaves the title bar as the system draws it.
void ApplyTitleBarTheme(HWND window);

// Whether the message is the setting change Windows sends when the user
// switches the app theme between light and dark ("ImmersiveColorSet").
bool IsAppThemeSettingChange(UINT message, LPARAM lparam);

// The call that sets the window attribute (DwmSetWindowAttribute); tests put a
// recorder in its place. Null restores the system's.
using WindowAttributeSetter = HRESULT(WINAPI*)(HWND, DWORD, LPCVOID, DWORD);
void SetWindowAttributeSetter(WindowAttributeSetter setter);

}  // namespace vorn::host
