#include "app/features/player_window/player_window_pages.h"

#include "app/app_context.h"
#include "app/features/detail/detail_screen.h"
#include "app/features/account/login_screen.h"
#include "app/services/api/api_service.h"
#include "app/services/playback/playback_exit_sync_service.h"
#include "app/services/player/player_release_queue.h"
#include "app/theme/theme_controller.h"

namespace vorn {

namespace {

DetailScreenServices detailScreenServicesOf(AppContext& context, const ThemeController& theme) {
  DetailScreenServices services;
  services.api = &context.api();
  services.auth = &context.auth();
  services.preferences = &context.preferences();
  services.playbackMemory = &context.playbackMemory();
  services.cloudSync = &context.cloudSync();
  services.exitSync = &context.playbackExitSync();
  services.log = &context.diagnosticLog();
  services.theme = &theme;
  services.activeDetailPage = &context.shell().activeDetailPage;
  services.player = context.videoPlayerEnvironment();
  services.images = &context.images();
  services.searchToken = &context.searchToken();
  return services;
}

}  // namespace

PlayerWindowScreenServices playerWindowScreenServicesOf(AppContext& context,
                                                        const ThemeController& theme) {
  PlayerWindowScreenServices services;
  services.engine = context.engine();
  services.log = &context.diagnosticLog();
  services.theme = &theme;
  services.auth = &context.auth();
  services.unauthorized = &context.api().onUnauthorized();
  PlaybackExitSyncService* exitSync = &context.playbackExitSync();
  services.syncCurrentPlayback = [exitSync] { return exitSync->syncCurrentPlayback(); };
  std::shared_ptr<PlayerReleaseQueue> releases = context.videoPlayerEnvironment().releaseQueue;
  services.waitForPlayersDisposed = [releases] {
    return releases->waitForDesktopVideoPlayersDisposed();
  };
  AppContext* window = &context;
  const ThemeController* pageTheme = &theme;
  services.createPage = [window, pageTheme](PlayerPageInputs inputs, QWidget* parent) -> QWidget* {
    return new DetailScreen(detailScreenServicesOf(*window, *pageTheme), std::move(inputs.video),
                            std::move(inputs.onBack), std::move(inputs.onOpenVideo),
                            std::move(inputs.onOpenLogin), inputs.pauseController, parent);
  };
  services.createLoginPage = [window, pageTheme](LoginPanelInputs inputs,
                                                 QWidget* parent) -> QWidget* {
    return createLoginScreen(*window, *pageTheme,
                             {inputs.appName, std::move(inputs.onLoginSuccess),
                              std::move(inputs.onClose)},
                             parent);
  };
  return services;
}

}  // namespace vorn
