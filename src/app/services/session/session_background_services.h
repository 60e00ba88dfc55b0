#pragma once

#include <qcoro/qcorotask.h>

namespace vorn {

// The background work that runs for a signed-in user in the window that
// started it: the notification socket and the periodic cloud synchronisation.
// One per window; the session starts it at sign-in (and the main screen at
// start-up) and stops it when the credentials are cleared in that window.
class SessionBackgroundServices {
 public:
  // What the session needs of the window's notification socket.
  class NotificationSocket {
   public:
    virtual ~NotificationSocket() = default;
    virtual QCoro::Task<void> connect() = 0;
    virtual QCoro::Task<void> disconnect() = 0;
  };

  virtual ~SessionBackgroundServices() = default;

  // Must outlive this object, or be replaced by null first.
  void setNotificationSocket(NotificationSocket* socket) { socket_ = socket; }

  // Connects the notification socket (not waited for); the window's
  // implementation adds the periodic synchronisation.
  virtual void start();
  // After a password or QR sign-in in this window: what start() does; the
  // window's implementation adds a full synchronisation at once.
  virtual void startAfterSignIn() { start(); }
  // Disconnects the socket; the window's implementation stops the periodic
  // synchronisation first.
  virtual void stop();

 private:
  NotificationSocket* socket_ = nullptr;
};

}  // namespace vorn
