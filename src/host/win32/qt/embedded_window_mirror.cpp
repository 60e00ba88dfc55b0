#include "qt/embedded_window_mirror.h"

#include <QEvent>

namespace vorn::host {

EmbeddedWindowMirror::EmbeddedWindowMirror(QWidget* widget, HWND hostWindow,
                                           std::function<void()> windowRecreated)
    : QObject(widget),
      widget_(widget),
      hostWindow_(hostWindow),
      windowRecreated_(std::move(windowRecreated)) {
  widget->installEventFilter(this);
  SetWindowTextW(hostWindow_, reinterpret_cast<const wchar_t*>(widget->windowTitle().utf16()));
}

bool EmbeddedWindowMirror::eventFilter(QObject* watched, QEvent* event) {
  if (watched != widget_ || !IsWindow(hostWindow_)) return false;
  switch (event->type()) {
    case QEvent::WindowTitleChange:
      SetWindowTextW(hostWindow_,
                     reinterpret_cast<const wchar_t*>(widget_->windowTitle().utf16()));
      break;
    case QEvent::Show:
      if (hostShown_ && !IsWindowVisible(hostWindow_)) ShowWindow(hostWindow_, SW_SHOW);
      break;
    case QEvent::Hide:
      // A hide of the host itself reaches the widget as a spontaneous one.
      if (!event->spontaneous()) ShowWindow(hostWindow_, SW_HIDE);
      break;
    case QEvent::WinIdChange:
      if (windowRecreated_) windowRecreated_();
      break;
    case QEvent::WindowActivate:
      if (GetForegroundWindow() != hostWindow_) SetForegroundWindow(hostWindow_);
      break;
    default:
      break;
  }
  return false;
}

}  // namespace vorn::host
