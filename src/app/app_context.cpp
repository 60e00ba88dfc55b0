#include "app/app_context.h"

#include <QDebug>
#include <QPointer>

#include "app/config/api_config.h"
#include "app/config/build_settings.h"
#include "app/controllers/navigation_controller.h"
#include "app/controllers/notification_controller.h"
#include "app/services/danmaku/danmaku_settings_service.h"
#include "app/services/api/api_service.h"
#include "app/services/api/api_stack.h"
#include "app/services/announcement/pc_announcement_service.h"
#include "app/services/cache/cache_service.h"
#include "app/services/cache/image_caches.h"
#include "app/services/cache/network_image_cache.h"
#include "app/services/update/installer_launcher.h"
#include "app/services/update/pc_app_meta_service.h"
#include "app/services/update/pc_update_service.h"
#include "app/utils/api_decryptor.h"
#include "app/services/session/auth_service.h"
#include "app/services/preferences/boss_key_service.h"
#include "app/services/preferences/desktop_font_scale_service.h"
#include "app/services/preferences/desktop_preferences.h"
#include "app/services/log/diagnostic_log_service.h"
#include "app/services/playback/history_relay.h"
#include "app/services/playback/history_window_methods.h"
#include "app/services/sync/cloud_history_window_methods.h"
#include "app/services/playback/playback_exit_sync_service.h"
#include "app/services/playback/playback_memory_service.h"
#include "app/services/sync/cloud_sync_service.h"
#include "app/services/encryption/encryption_service.h"
#include "app/services/windows/main_window_method_handler.h"
#include "app/services/windows/player_window_service.h"
#include "app/services/preferences/preference_relay.h"
#include "app/services/session/token_protector.h"
#include "app/services/preferences/window_close_preference_service.h"
#include "platform/core/errors.h"
#include "app/window_background_services.h"
#include "app/cloud_sync_trigger.h"
#include "app/services/notifications/notification_service.h"
#include "app/services/notifications/notification_ws_service.h"
#include "app/services/player/player_clock.h"
#include "app/services/player/player_log.h"
#include "app/services/player/player_release_queue.h"
#include "app/services/player/video_player_service.h"
#include "app/services/player/video_skip_settings_service.h"
#include "app/features/player/system_folder_picker.h"
#include "platform/engine/engine.h"

namespace vorn {

WindowRole roleFromLaunchText(const QString& launchText) {
  return PlayerWindowService::isPlayerWindow(launchText) ? WindowRole::player : WindowRole::main;
}

AppContext::AppContext(platform::Engine* engine)
    : QObject(engine),
      engine_(engine),
      role_(roleFromLaunchText(engine->launchText())),
      folders_(platform::StandardFolders::system()) {
  diagnosticLog_ = std::make_unique<DiagnosticLogService>(folders_);
  playerWindows_ = std::make_unique<PlayerWindowService>(engine, *diagnosticLog_);

  preferenceRelay_ =
      std::make_unique<ForwardingPreferenceRelay<PlayerWindowService>>(*playerWindows_);
  credentialBroadcaster_ =
      std::make_unique<ForwardingCredentialBroadcaster<PlayerWindowService>>(*playerWindows_);
  tokenProtector_ = makeSystemTokenProtector(folders_);
  preferences_ = isPlayerWindow() ? std::make_unique<DesktopPreferences>(*preferenceRelay_)
                                  : std::make_unique<DesktopPreferences>(
                                        DesktopPreferences::storePath(folders_), *diagnosticLog_);
  auth_ = std::make_unique<AuthService>(*preferences_, *tokenProtector_, *diagnosticLog_,
                                        folders_.applicationSupport,
                                        WindowIdentity{engine->windowId(), isPlayerWindow()});
  auth_->setCredentialBroadcaster(credentialBroadcaster_.get());
  fontScale_ = std::make_unique<DesktopFontScaleService>(*preferences_);
  windowClose_ = std::make_unique<WindowClosePreferenceService>(*preferences_);
  danmakuSettings_ = std::make_unique<DanmakuSettingsService>(*preferences_);
  bossKey_ = std::make_unique<BossKeyService>(
      *preferences_, engine->methodChannel(QString::fromLatin1(BossKeyService::kChannelName)));
  navigation_ = std::make_unique<NavigationController>();
  createApiServices();
  createPlaybackServices();
  createNotificationServices();
  images_ = std::make_unique<NetworkImageCache>();
  createVideoPlayerEnvironment();
  createUpdateServices();
}

void AppContext::createVideoPlayerEnvironment() {
  auto log = std::make_shared<PlayerLog>(diagnosticLog_.get());
  videoPlayer_.createPlayer = engineMediaPlayerFactory();
  videoPlayer_.clock = std::make_shared<SystemPlayerClock>();
  videoPlayer_.log = log;
  videoPlayer_.playerService = std::make_shared<VideoPlayerService>(api(), log);
  videoPlayer_.releaseQueue = std::make_shared<PlayerReleaseQueue>(log);
  videoPlayer_.readHardwareDecode = [preferences = preferences_.get()] {
    return readHardwareDecodePreference(*preferences);
  };
  videoPlayer_.fetchDanmaku = [api = &api()](QString videoUrl) {
    return api->fetchDanmaku(std::move(videoUrl));
  };
  videoPlayer_.danmakuSettings = danmakuSettings_.get();
  videoPlayer_.preferences = preferences_.get();
  videoPlayer_.skipSettings =
      std::make_shared<VideoSkipSettingsService>(*preferences_, folders_.applicationSupport);
  videoPlayer_.folderPicker = std::make_shared<SystemFolderPicker>();
  videoPlayer_.folders = folders_;
  if (engine_) videoPlayer_.windowController = engine_->windowController();
}

void AppContext::createUpdateServices() {
  metaDecryptor_ = std::make_unique<ApiDecryptor>(api_->config(), buildSettings_->metaKeySeed(),
                                                  buildSettings_->metaKeySalt());
  appMeta_ = std::make_unique<PCAppMetaService>(api_->api().httpClient(), api_->config(),
                                                *metaDecryptor_);
  announcements_ = std::make_unique<PCAnnouncementService>(*appMeta_);
  PCUpdateService::Dependencies updates;
  updates.client = &api_->api().httpClient();
  updates.config = &api_->config();
  updates.meta = appMeta_.get();
  updates.launcher = makeSystemInstallerLauncher();
  updates.folders = folders_;
  updates.installedVersionCode = BuildSettings::versionCode().toLongLong();
  updates_ = std::make_unique<PCUpdateService>(std::move(updates));
  imageCaches_ = std::make_unique<WindowImageCaches>(folders_, *images_);
  cache_ = std::make_unique<CacheService>(folders_, *imageCaches_);
}

void AppContext::createApiServices() {
  buildSettings_ = std::make_unique<BuildSettings>(BuildSettings::fromEnvironment());
  EncryptionService::MainSessionSource mainSession;
  if (isPlayerWindow()) {
    mainSession = [windows = playerWindows_.get()](Json arguments) {
      return windows->getMainEncryptionSession(std::move(arguments));
    };
  }
  api_ = std::make_unique<ApiStack>(*buildSettings_, *auth_, *diagnosticLog_,
                                    std::move(mainSession));
  auth_->setVipStatusSource(&api_->api());
}

void AppContext::createPlaybackServices() {
  if (isPlayerWindow()) {
    historyRelay_ = std::make_unique<ForwardingHistoryRelay<PlayerWindowService>>(*playerWindows_);
  }
  playbackMemory_ =
      std::make_unique<PlaybackMemoryService>(*preferences_, *auth_, historyRelay_.get());
  playbackExitSync_ = std::make_unique<PlaybackExitSyncService>(*preferences_);
  cloudSync_ = std::make_unique<CloudSyncService>(
      CloudSyncService::Dependencies{.preferences = preferences_.get(),
                                     .auth = auth_.get(),
                                     .api = &api_->api(),
                                     .history = playbackMemory_.get(),
                                     .relay = historyRelay_.get()});
  backgroundServices_ = std::make_unique<WindowBackgroundServices>(*cloudSync_);
  auth_->setBackgroundServices(backgroundServices_.get());
}

void AppContext::createNotificationServices() {
  platform::HttpClient& client = api_->api().httpClient();
  auth_->setHttpClient(&client);
  notifications_ = std::make_unique<NotificationService>(client);
  NotificationWsService::Dependencies socket;
  socket.auth = auth_.get();
  socket.client = &client;
  socket.baseUrl = [config = &api_->config()] { return config->baseUrl(); };
  notificationSocket_ = std::make_unique<NotificationWsService>(std::move(socket));
  syncTrigger_ = std::make_unique<CloudSyncTrigger>(*cloudSync_);
  notificationSocket_->setSyncTrigger(syncTrigger_.get());
  backgroundServices_->setNotificationSocket(notificationSocket_.get());
  notificationController_ =
      std::make_unique<NotificationController>(*auth_, *notifications_, *notificationSocket_);
}

NotificationController& AppContext::notificationController() const {
  notificationController_->start();
  return *notificationController_;
}

SessionBackgroundServices& AppContext::backgroundServices() const { return *backgroundServices_; }

ApiConfig& AppContext::apiConfig() const { return api_->config(); }

EncryptionService& AppContext::encryption() const { return api_->encryption(); }

ApiService& AppContext::api() const { return api_->api(); }

platform::WindowMethodHandler AppContext::mainWindowMethodHandler() const {
  MainWindowMethodHandler::Services services =
      MainWindowMethodHandler::servicesOf(*preferences_, *auth_);
  services.encryptionSessionForPlayer = [encryption = &api_->encryption()](Json arguments) {
    return encryption->currentSessionForPlayer(std::move(arguments));
  };
  serveHistoryMethods(services, *playbackMemory_);
  serveCloudHistoryMethods(services, *cloudSync_);
  return MainWindowMethodHandler(std::move(services)).asWindowMethodHandler();
}

AppContext::~AppContext() {
  // Player work that outlives the window (a queued release) writes no more lines.
  if (videoPlayer_.log) videoPlayer_.log->close();
  // The API side and the background services go before the session that uses them.
  if (auth_) {
    auth_->setVipStatusSource(nullptr);
    auth_->setBackgroundServices(nullptr);
    auth_->setHttpClient(nullptr);
  }
}

void AppContext::reportUncaughtError(std::exception_ptr error, const QString& context,
                                     bool screenError) const {
  LogFields fields = LogFields::object();
  if (screenError) {
    fields["library"] = "Qt";
    fields["context"] = context.toStdString();
  } else if (!context.isEmpty()) {
    fields["task"] = context.toStdString();
  }
  // Not waited for: the window goes on at once.
  platform::fireAndForget(
      diagnosticLog_->error(screenError ? QStringLiteral("未处理的界面错误")
                                        : QStringLiteral("未处理的异步错误"),
                            error, std::nullopt, std::move(fields)),
      QStringLiteral("uncaught error line"));
}

platform::DetachedErrorHandler AppContext::detachedErrorHandler(QString label) const {
  return [self = QPointer<const AppContext>(this), label](std::exception_ptr error) {
    if (self) {
      self->reportUncaughtError(error, label, false);
    } else {
      qWarning().noquote() << "未处理的异步错误" << label << platform::errorText(error);
    }
  };
}

int AppContext::windowId() const { return engine_->windowId(); }

const QString& AppContext::launchText() const { return engine_->launchText(); }

}  // namespace vorn
