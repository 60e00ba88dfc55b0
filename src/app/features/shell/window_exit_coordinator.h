#pragma once

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QString>
#include <exception>
#include <functional>
#include <optional>

#include "app/features/shell/shell_dependencies.h"
#include "app/features/shell/window_close_dialog.h"
#include "platform/async/lifetime_guard.h"
#include "platform/engine/method_call.h"

namespace vorn {

class AppContext;

// What the main window does when the user closes it, hides it to the tray,
// exits, or presses the boss key. With no tray on the desktop, the tray
// choice minimises the window instead. Hiding and exiting let both windows save
// first, each step with its own time limit; a step that fails or runs out of
// time is reported and the next one runs, so the window always hides and the
// process always ends. Four flags keep the operations from overlapping.
class WindowExitCoordinator : public QObject {
  Q_OBJECT

 public:
  struct Dependencies {
    ExitLimits limits;
    std::function<void(int exitCode)> exitProcess;
    std::function<QCoro::Task<void>()> syncCurrentPlayback;
    // The close dialog over the window; nothing when cancelled or not shown.
    std::function<QCoro::Task<std::optional<WindowCloseDialogResult>>()> showCloseDialog;
    std::function<void()> createTray;
    // Whether the desktop shows a tray; without one "minimise to the tray"
    // minimises the window instead (a hidden window could not come back).
    // Empty: there is one.
    std::function<bool()> trayAvailable;
    std::function<void()> removeTray;
    // Whether the window's root is still there.
    std::function<bool()> mounted;
  };

  WindowExitCoordinator(AppContext& context, Dependencies dependencies,
                        QObject* parent = nullptr);
  ~WindowExitCoordinator() override;

  bool isClosing() const { return closing_; }
  bool isHandlingWindowClose() const { return handlingClose_; }
  bool isBossKeyHidden() const { return bossKeyHidden_; }
  bool isTogglingBossKey() const { return togglingBossKey_; }

  // The window's close request (its close event, the title bar's close
  // button): handled without waiting; ignored while one is handled or the
  // exit runs.
  void requestWindowClose();
  // The exit sequence; ends the process with exit code 0.
  QCoro::Task<void> closeAfterSync();
  QCoro::Task<void> hideWindowAfterStoppingPlayback();
  // The host channel's calls: "hotkeyPressed" toggles; others do nothing.
  QCoro::Task<Json> handleBossKeyCall(platform::MethodCall call);
  QCoro::Task<void> toggleBossKey();
  QCoro::Task<void> showAndFocusWindow();

  // The window-exit record "老板键窗口退出诊断：" + stage; the task ends when
  // the line is written (callers need not wait).
  QCoro::Task<void> writeExitRecord(const QString& method, const QString& stage,
                                    std::exception_ptr error = nullptr,
                                    std::optional<QString> menuKey = std::nullopt) const;

 private:
  QCoro::Task<void> handleWindowClose();
  QCoro::Task<void> minimizeToTrayOrTaskbar();
  bool trayAvailable() const;
  QCoro::Task<void> restoreBossKeyWindow();
  void record(const QString& stage, std::exception_ptr error = nullptr);
  bool mounted() const;

  AppContext& context_;
  Dependencies dependencies_;
  bool closing_ = false;
  bool handlingClose_ = false;
  bool bossKeyHidden_ = false;
  bool togglingBossKey_ = false;
  platform::LifetimeGuard lifetime_;
};

}  // namespace vorn
