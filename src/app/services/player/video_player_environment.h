#pragma once

#include <qcoro/qcorotask.h>

#include <QPointer>
#include <functional>
#include <memory>

#include "app/services/danmaku/danmaku_service.h"
#include "platform/folders/standard_folders.h"
#include "platform/media/media_player.h"
#include "platform/media/media_player_configuration.h"
#include "platform/windows/window_controller.h"

namespace vorn {

class DanmakuSettingsService;
class DesktopPreferences;
class FolderPicker;
class PlayerClock;
class PlayerLog;
class PlayerReleaseQueue;
class ThemeController;
class VideoPlayerService;
class VideoSkipSettingsService;

// Creates an engine player (on a worker in the program; a fake in tests).
using MediaPlayerFactory = std::function<QCoro::Task<std::shared_ptr<platform::MediaPlayer>>(
    platform::MediaPlayerConfiguration configuration)>;

// What a player component takes from its window (one set per window, held by
// its AppContext). Shared, so that work of a component that outlives it (a
// queued release, a switch still waiting) can still reach them.
struct VideoPlayerEnvironment {
  MediaPlayerFactory createPlayer;
  std::shared_ptr<PlayerClock> clock;
  std::shared_ptr<PlayerLog> log;
  std::shared_ptr<VideoPlayerService> playerService;
  std::shared_ptr<PlayerReleaseQueue> releaseQueue;
  // The preference "desktop_hardware_decode": false when absent; fails when
  // the stored value is not a bool.
  std::function<QCoro::Task<bool>()> readHardwareDecode;
  // Danmaku: the API's document fetch, the window's settings (none: the defaults, no pill
  // saves) and the theme of the pill and the dialog (none: a default one).
  DanmakuService::ApiFetch fetchDanmaku;
  DanmakuSettingsService* danmakuSettings = nullptr;
  const ThemeController* theme = nullptr;
  // The player's preferences (options, screenshot folder, keys, tracks); none:
  // nothing is read or stored.
  DesktopPreferences* preferences = nullptr;
  // The window's skip settings (none: the defaults, nothing stored).
  std::shared_ptr<VideoSkipSettingsService> skipSettings;
  // Screenshots: the folder picker and the Downloads and Documents folders.
  std::shared_ptr<FolderPicker> folderPicker;
  platform::StandardFolders folders;
  // The window's own controller: the player's full screen is also the
  // window's. Without one the top-level widget is switched directly.
  QPointer<platform::WindowController> windowController;
};

// An engine player made through createMediaPlayerOnWorker().
QCoro::Task<std::shared_ptr<platform::MediaPlayer>> createEnginePlayer(
    platform::MediaPlayerConfiguration configuration);
// The program's engine players: createEnginePlayer.
MediaPlayerFactory engineMediaPlayerFactory();
// Players that `make` gives at once.
MediaPlayerFactory immediateMediaPlayers(
    std::function<std::shared_ptr<platform::MediaPlayer>(
        const platform::MediaPlayerConfiguration& configuration)>
        make);
// "desktop_hardware_decode" through the preference facade.
QCoro::Task<bool> readHardwareDecodePreference(DesktopPreferences& preferences);

}  // namespace vorn
