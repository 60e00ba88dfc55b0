#pragma once

#include <QString>
#include <memory>

#include "platform/media/display_awake.h"

namespace vorn::platform {

// DisplayAwake through the system. On Linux each hold is one Inhibit call on
// the session bus's org.freedesktop.ScreenSaver, ended with UnInhibit; on
// Windows the display is required while any hold lives.
class SystemDisplayAwake final : public DisplayAwake,
                                 public std::enable_shared_from_this<SystemDisplayAwake> {
 public:
  // `applicationName` goes with every inhibition. `busAddress` names the
  // D-Bus bus to use instead of the session bus (tests).
  explicit SystemDisplayAwake(QString applicationName, QString busAddress = {});
  std::unique_ptr<Hold> hold(const QString& reason) override;

 private:
  class LinuxHold;
  class WindowsHold;
  QString applicationName_;
  QString busAddress_;
  int windowsHolds_ = 0;
};

}  // namespace vorn::platform
