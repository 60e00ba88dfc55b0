#pragma once

#include <windows.h>

#include <QRect>
#include <QSize>
#include <optional>

#include "platform/windows/window_frame.h"

namespace vorn::host {

// The host's native window as the frame of the main window's widget: the
// window operations of the application act on it. Logical pixels are scaled
// by the window's DPI; sizes and bounds are of the client area, which the
// widget fills.
class HostWindowFrame final : public platform::WindowFrame {
 public:
  explicit HostWindowFrame(HWND window);

  void minimize() override;
  void maximize() override;
  void restore() override;
  void setFullScreen(bool fullScreen) override;
  bool isMinimized() const override;
  bool isMaximized() const override;
  bool isFullScreen() const override { return fullScreen_.has_value(); }

  void setTitleBarHidden(bool hidden) override;
  void setMinimumSize(const QSize& size) override;
  void setSize(const QSize& size) override;
  void center() override;
  QRect bounds() const override;
  void setBounds(const QRect& bounds) override;
  void startDrag() override;
  void setSkipTaskbar(bool skip) override;
  bool isSkippingTaskbar() const override;

  // The window's own messages that concern the frame: the minimum tracking
  // size, and state changes made at the frame. Returns the answer when the
  // message is handled here.
  std::optional<LRESULT> HandleMessage(UINT message, WPARAM wparam, LPARAM lparam);

 private:
  struct SavedFrame {
    LONG_PTR style = 0;
    WINDOWPLACEMENT placement{};
  };
  enum class State { normal, minimized, maximized, fullScreen };

  double Scale() const;
  int ToPhysical(int logical) const;
  int ToLogical(int physical) const;
  // The window rectangle whose client area is `client` (screen pixels).
  RECT WindowRectForClient(RECT client) const;
  void ReportStateWhenChanged();
  State CurrentState() const;

  HWND window_;
  QSize minimumSize_;
  std::optional<SavedFrame> fullScreen_;
  State reportedState_ = State::normal;
};

}  // namespace vorn::host
