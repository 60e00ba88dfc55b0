#pragma once

#include <QStringList>
#include <string>
#include <vector>

#include "platform/engine/app_entry.h"

namespace vorn::host {

inline constexpr const char* kMainWindowTitle = "澜屿视频";
inline constexpr int kMainWindowX = 10;
inline constexpr int kMainWindowY = 10;
inline constexpr int kMainWindowWidth = 1440;
inline constexpr int kMainWindowHeight = 900;

// Creates the main window with its engine, runs the application on it with the
// given arguments, registers the entry routine for every later window, and
// shows the main window after the engine's first frame. Returns the window id.
int startMainWindow(VornAppEntry entry, const QStringList& arguments);

}  // namespace vorn::host
