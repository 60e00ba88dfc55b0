#pragma once

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QString>
#include <exception>
#include <memory>
#include <optional>

#include "app/services/player/video_player_environment.h"
#include "app/shell_state.h"
#include "platform/async/fire_and_forget.h"
#include "platform/folders/standard_folders.h"
#include "platform/windows/window_method_call.h"

namespace vorn::platform {
class Engine;
}

namespace vorn {

class ApiConfig;
class ApiDecryptor;
class CacheService;
class ImageCaches;
class PCAnnouncementService;
class PCAppMetaService;
class PCUpdateService;
class ApiService;
class ApiStack;
class AuthService;
class BossKeyService;
class BuildSettings;
class CloudSyncService;
class CredentialBroadcaster;
class DanmakuSettingsService;
class DesktopFontScaleService;
class DesktopPreferences;
class DiagnosticLogService;
class EncryptionService;
class HistoryRelay;
class NavigationController;
class CloudSyncTrigger;
class SessionBackgroundServices;
class NetworkImageCache;
class PlaybackExitSyncService;
class PlaybackMemoryService;
class NotificationController;
class NotificationService;
class NotificationWsService;
class PlayerWindowService;
class PreferenceRelay;
class TokenProtector;
class WindowBackgroundServices;
class WindowClosePreferenceService;

enum class WindowRole { main, player };

// Everything one window's application instance owns. Created by the entry
// routine, parented to the window's engine, destroyed with it. Nothing here is
// shared with another window.
class AppContext : public QObject {
  Q_OBJECT

 public:
  explicit AppContext(platform::Engine* engine);
  ~AppContext() override;

  platform::Engine* engine() const { return engine_; }
  int windowId() const;
  const QString& launchText() const;
  WindowRole role() const { return role_; }
  bool isPlayerWindow() const { return role_ == WindowRole::player; }

  const platform::StandardFolders& folders() const { return folders_; }
  DiagnosticLogService& diagnosticLog() const { return *diagnosticLog_; }
  PlayerWindowService& playerWindows() const { return *playerWindows_; }

  // Preferences and session. The main window owns the store file; the player
  // window's preferences relay to it through the player-window service.
  DesktopPreferences& preferences() const { return *preferences_; }
  AuthService& auth() const { return *auth_; }
  DesktopFontScaleService& fontScale() const { return *fontScale_; }
  WindowClosePreferenceService& windowClosePreference() const { return *windowClose_; }
  BossKeyService& bossKey() const { return *bossKey_; }
  NavigationController& navigation() const { return *navigation_; }
  // The window's current danmaku settings, shared by all its players.
  DanmakuSettingsService& danmakuSettings() const { return *danmakuSettings_; }

  // The service's API: the remote configuration, the session keys (the
  // player window copies the main window's) and the shared client with its
  // stages. ApiService::init() loads the configuration on first use.
  const BuildSettings& buildSettings() const { return *buildSettings_; }
  ApiConfig& apiConfig() const;
  EncryptionService& encryption() const;
  ApiService& api() const;

  // Playback memory and watch history (the main window applies history
  // changes; the player window relays them), the exit save, and the cloud
  // synchronisation with its periodic run, which the session starts and stops.
  PlaybackMemoryService& playbackMemory() const { return *playbackMemory_; }
  PlaybackExitSyncService& playbackExitSync() const { return *playbackExitSync_; }
  CloudSyncService& cloudSync() const { return *cloudSync_; }

  // Notifications: the service's calls, the window's socket (connected by
  // the background services of a signed-in session; its change messages
  // start the cloud synchronisation) and the unread counts, whose controller
  // starts on first use.
  NotificationService& notifications() const { return *notifications_; }
  NotificationWsService& notificationSocket() const { return *notificationSocket_; }
  NotificationController& notificationController() const;
  SessionBackgroundServices& backgroundServices() const;

  // Main window: what it serves to the player window over the window channel
  // (preferences, session, encryption session, history).
  platform::WindowMethodHandler mainWindowMethodHandler() const;

  // The shell: start-up outcome, the dialog host, the sign-in slot.
  ShellState& shell() { return shell_; }
  const ShellState& shell() const { return shell_; }
  NetworkImageCache& images() const { return *images_; }
  // The token a solved search captcha bought: none at start, never stored.
  std::optional<QString>& searchToken() { return searchToken_; }

  // The window's player side, shared by every player component of the
  // window: engine players, the player clock, the release queue and creation
  // bookkeeping, the address resolution, the player's log lines.
  const VideoPlayerEnvironment& videoPlayerEnvironment() const { return videoPlayer_; }
  // The desktop metadata document's announcement and update offer (with the
  // download and the installer), and the clear-cache action.
  PCAnnouncementService& announcements() const { return *announcements_; }
  PCUpdateService& updates() const { return *updates_; }
  PCAppMetaService& appMeta() const { return *appMeta_; }
  CacheService& cache() const { return *cache_; }

  // Failures nothing caught: an exception that left an event handler of the
  // window (screenError) or a task nobody awaited. One ERROR line each; the
  // window keeps running.
  void reportUncaughtError(std::exception_ptr error, const QString& context,
                           bool screenError) const;
  // Starts a task nobody awaits; its failure goes to reportUncaughtError.
  template <class T>
  void forget(QCoro::Task<T> task, QString label) const;
  // Where a forgotten task's failure goes (nowhere once the window is gone).
  platform::DetachedErrorHandler detachedErrorHandler(QString label) const;

 private:
  void createApiServices();
  void createPlaybackServices();
  void createNotificationServices();
  void createVideoPlayerEnvironment();
  void createUpdateServices();

  platform::Engine* engine_;
  WindowRole role_;
  platform::StandardFolders folders_;
  // Declared in the order of use: each is destroyed before what it uses.
  std::unique_ptr<DiagnosticLogService> diagnosticLog_;
  std::unique_ptr<PlayerWindowService> playerWindows_;
  std::unique_ptr<PreferenceRelay> preferenceRelay_;
  std::unique_ptr<CredentialBroadcaster> credentialBroadcaster_;
  std::unique_ptr<TokenProtector> tokenProtector_;
  std::unique_ptr<DesktopPreferences> preferences_;
  std::unique_ptr<AuthService> auth_;
  std::unique_ptr<DesktopFontScaleService> fontScale_;
  std::unique_ptr<WindowClosePreferenceService> windowClose_;
  std::unique_ptr<BossKeyService> bossKey_;
  std::unique_ptr<NavigationController> navigation_;
  std::unique_ptr<DanmakuSettingsService> danmakuSettings_;
  std::unique_ptr<BuildSettings> buildSettings_;
  std::unique_ptr<ApiStack> api_;
  std::unique_ptr<HistoryRelay> historyRelay_;
  std::unique_ptr<PlaybackMemoryService> playbackMemory_;
  std::unique_ptr<PlaybackExitSyncService> playbackExitSync_;
  std::unique_ptr<CloudSyncService> cloudSync_;
  std::unique_ptr<CloudSyncTrigger> syncTrigger_;
  std::unique_ptr<NotificationService> notifications_;
  std::unique_ptr<NotificationWsService> notificationSocket_;
  std::unique_ptr<WindowBackgroundServices> backgroundServices_;
  std::unique_ptr<NotificationController> notificationController_;
  // The shell's.
  std::unique_ptr<NetworkImageCache> images_;
  std::unique_ptr<ApiDecryptor> metaDecryptor_;
  std::unique_ptr<PCAppMetaService> appMeta_;
  std::unique_ptr<PCAnnouncementService> announcements_;
  std::unique_ptr<PCUpdateService> updates_;
  std::unique_ptr<ImageCaches> imageCaches_;
  std::unique_ptr<CacheService> cache_;
  ShellState shell_;
  std::optional<QString> searchToken_;
  VideoPlayerEnvironment videoPlayer_;
};

template <class T>
void AppContext::forget(QCoro::Task<T> task, QString label) const {
  platform::fireAndForget(std::move(task), label, detachedErrorHandler(label));
}

// The player window is the one whose launch text is a JSON object with
// "businessId" equal to "player_window"; any other text is the main window.
WindowRole roleFromLaunchText(const QString& launchText);

}  // namespace vorn
