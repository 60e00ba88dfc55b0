#include "app/services/sync/cloud_history_window_methods.h"

#include <utility>

#include "app/services/sync/cloud_sync_service.h"
#include "platform/core/errors.h"

namespace vorn {

namespace {

// Shared by the handler's copies; the service may go before the handler.
struct CloudSyncTarget {
  CloudSyncService* service = nullptr;
  platform::AliveToken alive;

  CloudSyncService& require() const {
    platform::requireAlive(alive, "the main window's cloud synchronisation is gone");
    return *service;
  }
};

}  // namespace

void serveCloudHistoryMethods(MainWindowMethodHandler::Services& services,
                              CloudSyncService& cloudSync) {
  const CloudSyncTarget target{&cloudSync, cloudSync.aliveToken()};
  services.queueHistoryUpload = [target](vorn::Json item, AuthSession owner) {
    return target.require().acceptUploadItem(std::move(item), std::move(owner));
  };
  services.startHistoryUpload = [target](AuthSession owner) {
    target.require().startUpload(std::move(owner));
  };
}

}  // namespace vorn
