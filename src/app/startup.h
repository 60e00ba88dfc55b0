#pragma once

#include <qcoro/qcorotask.h>

#include <QPointer>
#include <functional>

#include "app/features/shell/shell_dependencies.h"

namespace vorn::platform {
class Engine;
}

namespace vorn {

class AppContext;

// What a window's start-up is given from outside: the platform layers of the
// shell and the services it leans on (the window's own by default).
struct StartupOptions {
  ShellPlatform platform = ShellPlatform::system();
  std::function<ShellServices(AppContext&)> services = &ShellServices::ofWindow;
};

// The application of one window: creates the window's AppContext on the
// engine and runs the start-up below without waiting for it; a failure of it
// goes to the window's uncaught-error line.
AppContext* startApplication(platform::Engine* engine, StartupOptions options = {});

// The start-up of one window, each step after the one before, each written to
// the diagnostic log as a stage "启动阶段：<stage>": the log, the error hooks,
// the media layer, the window platform, the window's id and role; then the
// main window repairs its preference store, applies its window options,
// initialises the API client and the session (a failure shows the fallback
// screen) and installs the root ZelkDesktopApp; the player window applies its
// options while hidden, initialises its API side (a failure is logged, not
// retried), decodes its video and installs PlayerWindowApp.
QCoro::Task<void> runStartup(QPointer<AppContext> context, StartupOptions options);

}  // namespace vorn
