#include "app/screens/shell_dependencies.h"

#include <QCoreApplication>
#include <QPointer>

#include "app/app_context.h"
#include "app/services/playback/playback_exit_sync_service.h"
#include "platform/core/errors.h"

namespace vorn {

namespace {

std::optional<platform::DisplayInfo> systemPrimaryDisplay() {
  for (const platform::DisplayInfo& display : platform::displays()) {
    if (display.primary) return display;
  }
  return std::nullopt;
}

QCoro::Task<void> syncPlayback(QPointer<AppContext> context) {
  if (!context) throw platform::StateError("window closed");
  co_await context->playbackExitSync().syncCurrentPlayback();
}

QCoro::Task<std::optional<PCAnnouncementConfig>> noAnnouncement() { co_return std::nullopt; }

QCoro::Task<std::optional<PCUpdateInfo>> noUpdateOffer() { co_return std::nullopt; }

}  // namespace

ShellPlatform ShellPlatform::system() {
  ShellPlatform platform;
  platform.createTray = &platform::createSystemTray;
  platform.createWebView = &platform::createSystemWebView;
  platform.openInBrowser = &platform::openInSystemBrowser;
  platform.primaryDisplay = &systemPrimaryDisplay;
  platform.exitProcess = [](int exitCode) { QCoreApplication::exit(exitCode); };
  platform.now = [] { return std::chrono::steady_clock::now(); };
  return platform;
}

ShellServices ShellServices::standIns(AppContext& context) {
  ShellServices services;
  services.syncCurrentPlayback = [context = QPointer<AppContext>(&context)] {
    return syncPlayback(context);
  };
  services.fetchAnnouncement = &noAnnouncement;
  services.fetchUpdateOffer = &noUpdateOffer;
  return services;
}

}  // namespace vorn
