#pragma once

#include <windows.h>

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

namespace vorn::host {

// The main window's Qt widget sits inside the host's native window as its
// content. What the application does to the widget itself (show, hide,
// activate, title) is passed on to the host's window, which is what the user
// sees; the frame's own operations go to it through HostWindowFrame.
class EmbeddedWindowMirror final : public QObject {
 public:
  // `windowRecreated` runs when Qt made the widget's native window anew.
  EmbeddedWindowMirror(QWidget* widget, HWND hostWindow, std::function<void()> windowRecreated);

  // The host window is shown only from the engine's first frame on (the
  // host's own rule); until then a show of the widget is only remembered.
  void SetHostWindowShown() { hostShown_ = true; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QWidget> widget_;
  HWND hostWindow_;
  std::function<void()> windowRecreated_;
  bool hostShown_ = false;
};

}  // namespace vorn::host
