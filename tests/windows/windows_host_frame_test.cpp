// The host's native window as the frame of the main window's widget: the
// application's window operations on a real window of the running (Wine)
// system.
#include <gtest/gtest.h>
#include <windows.h>

#include <QRect>
#include <QSize>

#include "qt/host_window_frame.h"

namespace vorn::host {
namespace {

constexpr wchar_t kTestWindowClass[] = L"VornHostFrameTestWindow";

// A plain overlapped window whose procedure passes the frame's messages to
// the frame, as the host's window does.
class FramedWindow {
 public:
  FramedWindow() {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &Procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kTestWindowClass;
    RegisterClassW(&windowClass);
    window_ = CreateWindowExW(0, kTestWindowClass, L"frame", WS_OVERLAPPEDWINDOW, 50, 60, 900, 700,
                              nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    frame_ = std::make_unique<HostWindowFrame>(window_);
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(frame_.get()));
    frame_->setStateObserver([this] { ++stateChanges_; });
    ShowWindow(window_, SW_SHOWNORMAL);
    Pump();
  }
  ~FramedWindow() {
    SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }

  HWND window() const { return window_; }
  HostWindowFrame& frame() { return *frame_; }
  int stateChanges() const { return stateChanges_; }
  LONG_PTR style() const { return GetWindowLongPtrW(window_, GWL_STYLE); }

  static void Pump() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  }

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* frame = reinterpret_cast<HostWindowFrame*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (frame) {
      if (const auto answer = frame->HandleMessage(message, wparam, lparam)) return *answer;
    }
    return DefWindowProcW(window, message, wparam, lparam);
  }

  HWND window_ = nullptr;
  std::unique_ptr<HostWindowFrame> frame_;
  int stateChanges_ = 0;
};

RECT PrimaryMonitor(bool workArea) {
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &info);
  return workArea ? info.rcWork : info.rcMonitor;
}

QRect ToQRect(const RECT& rect) {
  return QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

TEST(HostWindowFrame, PlaceSizeMinimumAndTitleBarActOnTheHostsWindow) {
  FramedWindow host;
  HostWindowFrame& frame = host.frame();

  frame.setBounds(QRect(100, 120, 640, 400));
  EXPECT_EQ(frame.bounds(), QRect(100, 120, 640, 400));

  // Without its title bar the window keeps its client area where it was.
  frame.setTitleBarHidden(true);
  EXPECT_EQ(host.style() & WS_CAPTION, 0);
  EXPECT_NE(host.style() & WS_THICKFRAME, 0);
  EXPECT_EQ(frame.bounds(), QRect(100, 120, 640, 400));

  frame.setMinimumSize(QSize(500, 300));
  MINMAXINFO limits{};
  SendMessageW(host.window(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
  RECT minimumFrame{0, 0, 500, 300};
  AdjustWindowRectEx(&minimumFrame, static_cast<DWORD>(host.style()), FALSE,
                     static_cast<DWORD>(GetWindowLongPtrW(host.window(), GWL_EXSTYLE)));
  EXPECT_EQ(limits.ptMinTrackSize.x, minimumFrame.right - minimumFrame.left);
  EXPECT_EQ(limits.ptMinTrackSize.y, minimumFrame.bottom - minimumFrame.top);
  frame.setSize(QSize(200, 900));
  EXPECT_EQ(frame.bounds().size(), QSize(500, 900));

  SetCursorPos(10, 10);
  frame.setSize(QSize(800, 600));
  frame.center();
  RECT placed{};
  GetWindowRect(host.window(), &placed);
  EXPECT_EQ(ToQRect(placed).center(), ToQRect(PrimaryMonitor(true)).center());

  frame.setTitleBarHidden(false);
  EXPECT_EQ(host.style() & WS_CAPTION, WS_CAPTION);
  EXPECT_EQ(frame.bounds().size(), QSize(800, 600));
}

TEST(HostWindowFrame, FullScreenCoversTheMonitorAndGivesThePlaceBack) {
  FramedWindow host;
  HostWindowFrame& frame = host.frame();
  frame.setTitleBarHidden(true);
  frame.setBounds(QRect(100, 120, 640, 400));
  const LONG_PTR style = host.style();

  frame.setFullScreen(true);
  FramedWindow::Pump();
  EXPECT_TRUE(frame.isFullScreen());
  EXPECT_FALSE(frame.isMaximized());
  EXPECT_EQ(host.style() & WS_THICKFRAME, 0);
  RECT covered{};
  GetWindowRect(host.window(), &covered);
  EXPECT_EQ(ToQRect(covered), ToQRect(PrimaryMonitor(false)));
  EXPECT_EQ(host.stateChanges(), 1);

  frame.setFullScreen(false);
  FramedWindow::Pump();
  EXPECT_FALSE(frame.isFullScreen());
  EXPECT_EQ(host.style(), style);
  EXPECT_EQ(frame.bounds(), QRect(100, 120, 640, 400));
  EXPECT_EQ(host.stateChanges(), 2);
}

TEST(HostWindowFrame, MinimiseRestoreAndTaskbarEntry) {
  FramedWindow host;
  HostWindowFrame& frame = host.frame();

  frame.minimize();
  FramedWindow::Pump();
  EXPECT_TRUE(frame.isMinimized());
  EXPECT_EQ(host.stateChanges(), 1);
  frame.restore();
  FramedWindow::Pump();
  EXPECT_FALSE(frame.isMinimized());
  EXPECT_EQ(host.stateChanges(), 2);

  frame.setSkipTaskbar(true);
  EXPECT_TRUE(frame.isSkippingTaskbar());
  EXPECT_TRUE(IsWindowVisible(host.window()));
  frame.setSkipTaskbar(false);
  EXPECT_FALSE(frame.isSkippingTaskbar());
  EXPECT_TRUE(IsWindowVisible(host.window()));
}

}  // namespace
}  // namespace vorn::host
