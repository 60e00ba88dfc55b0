#pragma once

#include <QString>
#include <memory>

namespace vorn::platform {

// Keeps the display from sleeping or blanking while at least one hold lives.
class DisplayAwake {
 public:
  // Ends its request when destroyed.
  class Hold {
   public:
    virtual ~Hold() = default;
  };

  virtual ~DisplayAwake() = default;
  virtual std::unique_ptr<Hold> hold(const QString& reason) = 0;

  // The operating system's screen saver inhibition (Linux: the desktop's
  // org.freedesktop.ScreenSaver service; Windows: the thread's execution
  // state). Without such a service a hold does nothing.
  static std::shared_ptr<DisplayAwake> system();
};

}  // namespace vorn::platform
