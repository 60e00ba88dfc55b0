#pragma once

#include "app/services/notifications/sync_trigger.h"
#include "app/services/sync/cloud_sync_service.h"

namespace vorn {

// The window's cloud synchronisation as the notification socket starts it.
class CloudSyncTrigger final : public SyncTrigger {
 public:
  // The service must outlive this object.
  explicit CloudSyncTrigger(CloudSyncService& cloudSync) : cloudSync_(cloudSync) {}

  QCoro::Task<void> flushWatchHistory() override { return cloudSync_.flushWatchHistory(); }
  QCoro::Task<void> flushFavorites() override { return cloudSync_.flushFavorites(); }
  QCoro::Task<bool> syncWatchStatistics() override { return cloudSync_.syncWatchStatistics(); }

 private:
  CloudSyncService& cloudSync_;
};

}  // namespace vorn
