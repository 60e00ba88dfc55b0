#pragma once

#include <functional>

class QWidget;

namespace vorn::host {

// Runs `action` once, on the event-loop turn after the window's first
// exposure on screen (so after its first frame is painted).
void afterFirstExposure(QWidget* window, std::function<void()> action);

// For start-up measurements: when the environment variable
// VORN_FIRST_FRAME_REPORT is set, prints one line to standard output once the
// window has first been exposed on screen:
//   "first-frame webengine=<0|1> mpv=<0|1>"
// telling whether QtWebEngine and libmpv were mapped into the process at that
// moment. Does nothing otherwise.
void reportFirstFrameWhenExposed(QWidget* window);

// Whether a library whose file name contains `name` is mapped into this process.
bool isLibraryMapped(const char* name);

}  // namespace vorn::host
