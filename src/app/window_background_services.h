#pragma once

#include "app/services/session/session_background_services.h"

namespace vorn {

class CloudSyncService;

// The window's background work for a signed-in user, started by the session
// (startBackgroundServices, and a password or QR sign-in) and stopped when
// its credentials are cleared: the periodic cloud synchronisation and the
// notification socket.
class WindowBackgroundServices final : public SessionBackgroundServices {
 public:
  // The service must outlive this object.
  explicit WindowBackgroundServices(CloudSyncService& cloudSync) : cloudSync_(cloudSync) {}

  // Connects the socket, then starts the periodic synchronisation.
  void start() override;
  // A full synchronisation (not waited for), the periodic synchronisation
  // and the socket.
  void startAfterSignIn() override;
  // Stops the periodic synchronisation, then disconnects the socket.
  void stop() override;

 private:
  CloudSyncService& cloudSync_;
};

}  // namespace vorn
