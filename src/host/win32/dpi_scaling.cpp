#include "dpi_scaling.h"

namespace vorn::host {

namespace {
constexpr UINT kDefaultDpi = 96;
// MDT_EFFECTIVE_DPI of GetDpiForMonitor.
constexpr int kEffectiveDpi = 0;
using GetDpiForMonitorFunction = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
}  // namespace

WindowPlacement ScaleForDpi(POINT origin, SIZE size, UINT dpi) {
  const double scale = dpi / 96.0;
  return {static_cast<int>(origin.x * scale), static_cast<int>(origin.y * scale),
          static_cast<int>(size.cx * scale), static_cast<int>(size.cy * scale)};
}

UINT MonitorDpiAt(POINT point) {
  HMONITOR monitor = MonitorFromPoint(point, MONITOR_DEFAULTTONEAREST);
  // Looked up at run time: Shcore.dll is missing before Windows 8.1.
  HMODULE shcore = LoadLibraryW(L"Shcore.dll");
  if (!shcore) return kDefaultDpi;
  UINT dpiX = kDefaultDpi;
  UINT dpiY = kDefaultDpi;
  auto getDpi = reinterpret_cast<GetDpiForMonitorFunction>(
      reinterpret_cast<void*>(GetProcAddress(shcore, "GetDpiForMonitor")));
  if (!getDpi || FAILED(getDpi(monitor, kEffectiveDpi, &dpiX, &dpiY))) dpiX = kDefaultDpi;
  FreeLibrary(shcore);
  return dpiX;
}

}  // namespace vorn::host
