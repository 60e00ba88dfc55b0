#include "app/services/playback/playback_exit_sync_service.h"

#include <exception>
#include <utility>

#include "app/services/preferences/desktop_preferences.h"
#include "platform/core/errors.h"

namespace vorn {

PlaybackExitSyncService::PlaybackExitSyncService(DesktopPreferences& preferences)
    : preferences_(preferences) {}

void PlaybackExitSyncService::setActivePlaybackSaver(const void* owner, Saver saver) {
  saverOwner_ = owner;
  saver_ = std::move(saver);
}

void PlaybackExitSyncService::clearActivePlaybackSaver(const void* owner) {
  if (saverOwner_ != owner) return;
  saverOwner_ = nullptr;
  saver_ = nullptr;
}

QCoro::Task<void> PlaybackExitSyncService::syncCurrentPlayback() {
  const platform::AliveToken alive = lifetime_.token();
  std::exception_ptr saveFailure;
  if (saver_) {
    // A copy: the page may empty the slot while its save runs.
    const Saver save = saver_;
    try {
      co_await save();
    } catch (...) {
      saveFailure = std::current_exception();
    }
    if (!alive) {
      if (saveFailure) std::rethrow_exception(saveFailure);
      throw platform::StateError("the window's playback exit save is gone");
    }
  }
  std::exception_ptr flushFailure;
  try {
    co_await preferences_.flush();
  } catch (...) {
    flushFailure = std::current_exception();
  }
  if (saveFailure) std::rethrow_exception(saveFailure);
  if (flushFailure) std::rethrow_exception(flushFailure);
}

}  // namespace vorn
