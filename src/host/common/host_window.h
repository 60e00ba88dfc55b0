#pragma once

#include <QStringList>

#include "host/common/boss_key_host.h"
#include "platform/engine/app_entry.h"

namespace vorn::host {

inline constexpr const char* kMainWindowTitle = "澜屿视频";
inline constexpr int kMainWindowX = 10;
inline constexpr int kMainWindowY = 10;
inline constexpr int kMainWindowWidth = 1440;
inline constexpr int kMainWindowHeight = 900;
// The channel between the host and the main window's application.
inline constexpr const char* kBossKeyChannel = "vorn/boss_key";

// Creates the main window with its engine and the channel "vorn/boss_key" on
// that engine, served by a BossKeyHost over the registrar that
// `createRegistrar` makes (without one, every hot key is refused), runs the
// application on it with the given arguments (as UTF-8 texts), registers the
// entry routine for every later window (no arguments, no channel), and shows
// the main window after the engine's first frame. Returns the main window's id.
int startMainWindow(VornAppEntry entry, const QStringList& arguments,
                    HotKeyRegistrarFactory createRegistrar = {});

}  // namespace vorn::host
