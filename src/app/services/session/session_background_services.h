#pragma once

namespace vorn {

// The background work that runs for a signed-in user in the window that
// started it: the notification socket and the periodic cloud synchronisation.
class SessionBackgroundServices {
 public:
  virtual ~SessionBackgroundServices() = default;

  // Connects the notification socket and starts the periodic synchronisation;
  // waits for neither.
  virtual void start() = 0;
  // Stops the periodic synchronisation and disconnects the socket.
  virtual void stop() = 0;
};

}  // namespace vorn
