#include "platform/media/media_player.h"

namespace vorn::platform {

MediaPlayer::~MediaPlayer() = default;

}  // namespace vorn::platform
