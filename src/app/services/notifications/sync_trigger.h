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

// Any object with these three operations (the cloud synchronisation) as the
// socket's trigger; it must outlive the adapter.
template <class S>
class ForwardingSyncTrigger final : public SyncTrigger {
 public:
  explicit ForwardingSyncTrigger(S& sync) : sync_(sync) {}

  QCoro::Task<void> flushWatchHistory() override { return sync_.flushWatchHistory(); }
  QCoro::Task<void> flushFavorites() override { return sync_.flushFavorites(); }
  QCoro::Task<bool> syncWatchStatistics() override { return sync_.syncWatchStatistics(); }

 private:
  S& sync_;
};

}  // namespace vorn
