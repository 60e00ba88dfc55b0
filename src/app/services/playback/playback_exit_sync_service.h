#pragma once

#include <qcoro/qcorotask.h>

#include <functional>

#include "platform/async/lifetime_guard.h"

namespace vorn {

class DesktopPreferences;

// Saves the open detail page's playback state and flushes the preference
// store, before the window hides, exits, installs an update, or when the
// main window asks the player window to ("sync_playback"). Callers put
// their own time limits around it.
//
// The active saver slot holds the open page's save operation; only the
// player window's detail page fills it, so in the main window only the flush
// runs. One object per window.
class PlaybackExitSyncService {
 public:
  using Saver = std::function<QCoro::Task<void>()>;

  // The preferences must outlive the service.
  explicit PlaybackExitSyncService(DesktopPreferences& preferences);

  // The page `owner` installs its save operation; it replaces any other.
  void setActivePlaybackSaver(const void* owner, Saver saver);
  // Empties the slot only while it still holds `owner`'s operation.
  void clearActivePlaybackSaver(const void* owner);
  bool hasActivePlaybackSaver() const { return static_cast<bool>(saver_); }

  // Runs the saver (when one is installed), then always flushes the store.
  // Fails with the save's failure, else with the flush's.
  QCoro::Task<void> syncCurrentPlayback();

 private:
  DesktopPreferences& preferences_;
  const void* saverOwner_ = nullptr;
  Saver saver_;

  // Last member: its tokens end before anything else of the service.
  platform::LifetimeGuard lifetime_;
};

}  // namespace vorn
