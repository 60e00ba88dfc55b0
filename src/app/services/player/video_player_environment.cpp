#include "app/services/player/video_player_environment.h"

#include "app/services/preferences/shared_preferences.h"
#include "platform/media/media_engine.h"

namespace vorn {

MediaPlayerFactory engineMediaPlayerFactory() {
  return [](const platform::MediaPlayerConfiguration& configuration) {
    return std::shared_ptr<platform::MediaPlayer>(platform::createMediaPlayer(configuration));
  };
}

QCoro::Task<bool> readHardwareDecodePreference(DesktopPreferences& preferences) {
  QCoro::Task<SharedPreferences> opening = SharedPreferences::getInstance(preferences);
  const SharedPreferences facade = co_await std::move(opening);
  co_return facade.getBool("desktop_hardware_decode").value_or(false);
}

}  // namespace vorn
