#pragma once

#include <qcoro/qcorotask.h>

namespace vorn {

// The synchronisations the notification socket starts when the service
// announces a change of the signed-in user's data. Each runs for the session
// signed in now; the socket waits for none of them.
class SyncTrigger {
 public:
  virtual ~SyncTrigger() = default;

  // "watch_history_changed".
  virtual QCoro::Task<void> flushWatchHistory() = 0;
  // "favorites_changed".
  virtual QCoro::Task<void> flushFavorites() = 0;
  // "statistics_changed".
  virtual QCoro::Task<bool> syncWatchStatistics() = 0;
};

}  // namespace vorn
