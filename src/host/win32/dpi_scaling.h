#pragma once

#include <windows.h>

namespace vorn::host {

struct WindowPlacement {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// Origin and size in logical units (pixels at 96 DPI) scaled to `dpi`, each
// product truncated toward zero.
WindowPlacement ScaleForDpi(POINT origin, SIZE size, UINT dpi);

// The DPI of the monitor nearest `point` (96 when the system cannot tell).
UINT MonitorDpiAt(POINT point);

}  // namespace vorn::host
