#include "app/services/player/video_player_environment.h"

#include "app/services/preferences/shared_preferences.h"
#include "platform/media/media_engine.h"

namespace vorn {

namespace {

QCoro::Task<std::shared_ptr<platform::MediaPlayer>> readyPlayer(
    std::shared_ptr<platform::MediaPlayer> player) {
  co_return player;
}

}  // namespace

QCoro::Task<std::shared_ptr<platform::MediaPlayer>> createEnginePlayer(
    platform::MediaPlayerConfiguration configuration) {
  QCoro::Task<std::unique_ptr<platform::MediaPlayer>> creating =
      platform::createMediaPlayerOnWorker(std::move(configuration));
  std::unique_ptr<platform::MediaPlayer> player = co_await std::move(creating);
  co_return std::shared_ptr<platform::MediaPlayer>(std::move(player));
}

MediaPlayerFactory engineMediaPlayerFactory() { return &createEnginePlayer; }

MediaPlayerFactory immediateMediaPlayers(
    std::function<std::shared_ptr<platform::MediaPlayer>(
        const platform::MediaPlayerConfiguration& configuration)>
        make) {
  return [make = std::move(make)](platform::MediaPlayerConfiguration configuration) {
    return readyPlayer(make(configuration));
  };
}

QCoro::Task<bool> readHardwareDecodePreference(DesktopPreferences& preferences) {
  QCoro::Task<SharedPreferences> opening = SharedPreferences::getInstance(preferences);
  const SharedPreferences facade = co_await std::move(opening);
  co_return facade.getBool("desktop_hardware_decode").value_or(false);
}

}  // namespace vorn
