#include "app/window_background_services.h"

#include "app/services/sync/cloud_sync_service.h"

namespace vorn {

void WindowBackgroundServices::start() {
  SessionBackgroundServices::start();
  cloudSync_.startPeriodicSync();
}

void WindowBackgroundServices::stop() {
  cloudSync_.stopPeriodicSync();
  SessionBackgroundServices::stop();
}

}  // namespace vorn
