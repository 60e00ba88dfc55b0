#pragma once

#include <qcoro/qcorotask.h>

#include <QUrl>
#include <chrono>
#include <functional>
#include <optional>

#include "app/models/pc_announcement_config.h"
#include "app/models/pc_update_info.h"
#include "app/features/shell/main_screen_settings.h"
#include "platform/tray/system_tray.h"
#include "platform/webview/web_view.h"
#include "platform/windows/display_info.h"

class QWidget;

namespace vorn {

class AppContext;
struct PlayerWindowScreenServices;

// The time limits of hiding to the tray and of the exit sequence.
struct ExitLimits {
  std::chrono::milliseconds mainPlaybackSync{15'000};
  std::chrono::milliseconds playerStop{25'000};
  std::chrono::milliseconds playerClose{25'000};
  std::chrono::milliseconds preferencesFlush{10'000};
  std::chrono::milliseconds trayDestroy{100};
  std::chrono::milliseconds hideDelay{80};
};

// The platform layers the main window's shell uses; tests give fakes.
struct ShellPlatform {
  platform::SystemTrayFactory createTray;
  // Whether the desktop shows a tray; empty: it does.
  std::function<bool()> trayAvailable;
  platform::WebViewFactory createWebView;
  std::function<bool(const QUrl&)> openInBrowser;
  // The primary display in logical pixels; nothing when there is none.
  std::function<std::optional<platform::DisplayInfo>()> primaryDisplay;
  // Ends the process with the exit code (through the event loop).
  std::function<void(int exitCode)> exitProcess;
  std::function<std::chrono::steady_clock::time_point()> now;
  ExitLimits limits;
  // The main screen's waits, its pages and its sign-in panel.
  MainScreenSettings mainScreen;
  // Changes to the player window screen's services (tests: light pages).
  std::function<void(PlayerWindowScreenServices&)> adjustPlayerWindow;

  // The desktop's tray and web view, the system browser, the real displays,
  // the event loop's exit and the steady clock.
  static ShellPlatform system();
};

// What the shell needs of services that live elsewhere, each a small seam:
// the open detail page's save before hiding and exiting, the announcement and
// update offer of the service, and their dialogs. Empty members do nothing and
// find nothing.
struct ShellServices {
  std::function<QCoro::Task<void>()> syncCurrentPlayback;
  std::function<QCoro::Task<std::optional<PCAnnouncementConfig>>()> fetchAnnouncement;
  std::function<QCoro::Task<std::optional<PCUpdateInfo>>()> fetchUpdateOffer;
  std::function<QCoro::Task<void>(QWidget* host, PCAnnouncementConfig announcement)>
      showAnnouncementDialog;
  std::function<QCoro::Task<void>(QWidget* host, PCUpdateInfo offer)> showUpdateDialog;

  // The window's PlaybackExitSyncService for the save, its
  // PCAnnouncementService and PCUpdateService, and their dialogs.
  static ShellServices ofWindow(AppContext& context);
};

// What the update dialog uses of the window: its update service, both
// windows' playback saves, the root's browser and process exit.
struct UpdateDialogServices;
UpdateDialogServices updateDialogServicesOf(AppContext& context);

}  // namespace vorn
