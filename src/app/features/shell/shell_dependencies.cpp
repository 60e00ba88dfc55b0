#include "app/features/shell/shell_dependencies.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSystemTrayIcon>

#include "app/app_context.h"
#include "app/services/announcement/pc_announcement_service.h"
#include "app/services/playback/playback_exit_sync_service.h"
#include "app/services/update/pc_update_service.h"
#include "app/services/windows/player_window_service.h"
#include "app/features/settings/pc_announcement_dialog.h"
#include "app/features/settings/pc_update_dialog.h"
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

QCoro::Task<std::optional<PCAnnouncementConfig>> fetchActiveAnnouncement(QPointer<AppContext> context) {
  if (!context) co_return std::nullopt;
  co_return co_await context->announcements().fetchActive();
}

QCoro::Task<std::optional<PCUpdateInfo>> fetchAvailableUpdate(QPointer<AppContext> context) {
  if (!context) co_return std::nullopt;
  co_return co_await context->updates().fetchAvailable();
}

QCoro::Task<void> showAnnouncement(QPointer<AppContext> context, QWidget* host,
                                   PCAnnouncementConfig announcement) {
  if (!context || !context->shell().dialogHost.isMounted()) co_return;
  auto showing = showAnnouncementDialog(host, *context->shell().dialogHost.theme,
                                        std::move(announcement));
  co_await std::move(showing);
}

QCoro::Task<void> showUpdate(QPointer<AppContext> context, QWidget* host, PCUpdateInfo offer) {
  if (!context || !context->shell().dialogHost.isMounted()) co_return;
  auto showing = showUpdateDialog(host, *context->shell().dialogHost.theme, std::move(offer),
                                  updateDialogServicesOf(*context));
  co_await std::move(showing);
}

}  // namespace

ShellPlatform ShellPlatform::system() {
  ShellPlatform platform;
  platform.createTray = &platform::createSystemTray;
  platform.trayAvailable = &QSystemTrayIcon::isSystemTrayAvailable;
  platform.createWebView = &platform::createSystemWebView;
  platform.openInBrowser = &platform::openInSystemBrowser;
  platform.primaryDisplay = &systemPrimaryDisplay;
  platform.exitProcess = [](int exitCode) { QCoreApplication::exit(exitCode); };
  platform.now = [] { return std::chrono::steady_clock::now(); };
  return platform;
}

ShellServices ShellServices::ofWindow(AppContext& context) {
  ShellServices services;
  services.syncCurrentPlayback = [context = QPointer<AppContext>(&context)] {
    return syncPlayback(context);
  };
  const QPointer<AppContext> self(&context);
  services.fetchAnnouncement = [self] { return fetchActiveAnnouncement(self); };
  services.fetchUpdateOffer = [self] { return fetchAvailableUpdate(self); };
  services.showAnnouncementDialog = [self](QWidget* host, PCAnnouncementConfig announcement) {
    return showAnnouncement(self, host, std::move(announcement));
  };
  services.showUpdateDialog = [self](QWidget* host, PCUpdateInfo offer) {
    return showUpdate(self, host, std::move(offer));
  };
  return services;
}

UpdateDialogServices updateDialogServicesOf(AppContext& context) {
  const QPointer<AppContext> self(&context);
  UpdateDialogServices services;
  services.download = [self](PCUpdateInfo offer, platform::CancelToken cancel,
                             UpdateDialogServices::Progress progress) {
    if (!self) throw platform::StateError("window closed");
    return self->updates().download(std::move(offer), std::move(cancel), std::move(progress));
  };
  services.syncPlayerWindowPlayback = [self] {
    if (!self) throw platform::StateError("window closed");
    return self->playerWindows().syncCurrentPlayback();
  };
  services.syncOwnPlayback = [self] { return syncPlayback(self); };
  services.launchInstaller = [self](QString path) {
    if (!self) throw platform::StateError("window closed");
    return self->updates().launchInstaller(std::move(path));
  };
  services.openInBrowser = [self](const QUrl& url) {
    return self && self->shell().openInBrowser && self->shell().openInBrowser(url);
  };
  services.exitProcess = [self](int code) {
    if (self && self->shell().exitProcess) self->shell().exitProcess(code);
  };
  return services;
}

}  // namespace vorn
