// The engine library's entry routine, resolved by createMediaPlayer().
#include <QtGlobal>

#include "platform/media/media_engine.h"
#include "platform/media/mpv/mpv_player.h"

extern "C" Q_DECL_EXPORT vorn::platform::MediaPlayer* vorn_media_create_player(
    const vorn::platform::MediaPlayerConfiguration& configuration,
    std::exception_ptr& failure) noexcept {
  try {
    return new vorn::platform::MpvPlayer(configuration);
  } catch (...) {
    failure = std::current_exception();
    return nullptr;
  }
}

namespace {
// The routine must keep the type the loader casts it to.
[[maybe_unused]] constexpr vorn::platform::MediaEngineEntry kEntryType = &vorn_media_create_player;
}  // namespace
