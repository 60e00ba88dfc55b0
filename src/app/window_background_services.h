#pragma once

#include "app/services/session/session_background_services.h"

namespace vorn {

class CloudSyncService;

// The window's background work for a signed-in user, started by the session
// (startBackgroundServices) and stopped when its credentials are cleared:
// the notification socket and the periodic cloud synchronisation.
class WindowBackgroundServices final : public SessionBackgroundServices {
 public:
  // The service must outlive this object.
  explicit WindowBackgroundServices(CloudSyncService& cloudSync) : cloudSync_(cloudSync) {}

  void start() override;
  void stop() override;

 private:
  CloudSyncService& cloudSync_;
};

}  // namespace vorn
