#pragma once

#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>

#include "platform/media/media_player.h"
#include "platform/media/media_player_configuration.h"

namespace vorn::platform {

// Creates an engine player. The engine (libmpv) lives in a library of its own
// beside this one, loaded by the first call, so a process maps libmpv only
// once it plays something. Fails with Error("media engine unavailable: ...")
// when that library cannot be loaded; otherwise as the engine player's
// constructor fails.
std::unique_ptr<MediaPlayer> createMediaPlayer(const MediaPlayerConfiguration& configuration = {});
// createMediaPlayer() on a worker, the player handed over to the calling
// thread: loading the engine and starting it take tens of milliseconds,
// longer than the GUI thread may be held. Fails as createMediaPlayer() does.
QCoro::Task<std::unique_ptr<MediaPlayer>> createMediaPlayerOnWorker(
    MediaPlayerConfiguration configuration = {});

// The engine refuses to start under a locale whose numbers are not written
// the "C" way, and the application object takes the user's locale. Call once
// on the main thread, after the application object and before any player:
// the locale is the whole process's, and players are made on workers.
void useMediaEngineNumberLocale();

// The engine library's entry routine, resolved by name: a new player, or
// null with the failure stored in `failure`.
using MediaEngineEntry = MediaPlayer* (*)(const MediaPlayerConfiguration& configuration,
                                          std::exception_ptr& failure) noexcept;
inline constexpr const char* kMediaEngineLibrary = "vorn_media";
inline constexpr const char* kMediaEngineEntry = "vorn_media_create_player";

}  // namespace vorn::platform
