#pragma once

#include <qcoro/qcorotask.h>

#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <optional>

#include "app/theme/theme_controller.h"
#include "platform/webview/web_view.h"

namespace vorn {

// A slot for one operation that a screen fills while it exists; the screen
// empties it on its way out only when it still holds its own operation.
class OperationSlot {
 public:
  using Operation = std::function<QCoro::Task<void>()>;

  quint64 set(Operation operation) {
    operation_ = std::move(operation);
    return handle_ = ++lastHandle_;
  }
  bool clearIfHolds(quint64 handle) {
    if (!operation_ || handle != handle_) return false;
    operation_ = nullptr;
    return true;
  }
  const Operation& get() const { return operation_; }

 private:
  Operation operation_;
  quint64 handle_ = 0;
  quint64 lastHandle_ = 0;
};

// Where the window's app-level dialogs are shown: the root's page stack and
// its theme. Not mounted before the root exists and after it has gone.
struct DialogHost {
  QPointer<QWidget> widget;
  QPointer<ThemeController> theme;

  bool isMounted() const { return widget && theme; }
};

// What the entry routine decides for the window and the shell reads; one per
// window, in its AppContext.
struct ShellState {
  // Initialising the API client or the session failed at start-up (main
  // window); the root shows the fallback screen. Never cleared.
  bool startupFailed = false;
  // That failure's text as a user may see it.
  std::optional<QString> startupError;
  DialogHost dialogHost;
  // The main screen's sign-in dialog, run by the lost-sign-in dialog.
  OperationSlot activeLoginOpener;
  // The root's system browser and process exit, for the update dialog.
  std::function<bool(const QUrl&)> openInBrowser;
  std::function<void(int exitCode)> exitProcess;
  // The root's web views, for the custom pages.
  platform::WebViewFactory createWebView;
  // The player window's open detail page (its exit save sits in
  // PlaybackExitSyncService's slot).
  QPointer<QWidget> activeDetailPage;
};

}  // namespace vorn
