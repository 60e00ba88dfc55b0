#pragma once

#include <qcoro/qcorotask.h>

namespace vorn {

class DesktopPreferences;

// What closing the main window does, in this order.
enum class WindowClosePreference { askEveryTime, minimizeToTray, exitApplication };

// The close choice under "desktop_window_close_action": "minimize_to_tray" or
// "exit_application"; askEveryTime is the absence of the key.
class WindowClosePreferenceService {
 public:
  explicit WindowClosePreferenceService(DesktopPreferences& preferences);

  // Any other text, or none, gives askEveryTime; a value of another kind is raised.
  QCoro::Task<WindowClosePreference> load();
  QCoro::Task<void> save(WindowClosePreference preference);

 private:
  DesktopPreferences& preferences_;
};

}  // namespace vorn
