#pragma once

#include <qcoro/qcorotask.h>

#include <optional>

class QWidget;

namespace vorn {

class ThemeController;

// The two choices of the close dialog, in this order.
enum class WindowCloseAction { minimizeToTray, exitApplication };

struct WindowCloseDialogResult {
  WindowCloseAction action = WindowCloseAction::minimizeToTray;
  bool remember = false;
};

// Asks what closing the main window does: minimise to the tray (selected at
// first; without a tray on the desktop it says the window is minimised
// instead) or exit, and whether to remember the choice. Shown over `host`;
// gives nothing when cancelled (its close icon, "取消", the barrier, Escape)
// or when the host goes away.
QCoro::Task<std::optional<WindowCloseDialogResult>> showWindowCloseDialog(
    QWidget* host, const ThemeController& theme, QString appName, bool trayAvailable = true);

}  // namespace vorn
