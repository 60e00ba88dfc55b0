#include "qt/host_window_frame.h"

#include <cmath>

#include "dpi_scaling.h"

namespace vorn::host {

namespace {

constexpr double kLogicalDpi = 96.0;

RECT WindowRect(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return rect;
}

// The work area (or the whole area) of the monitor under the mouse pointer.
RECT MonitorAreaAtCursor(bool workArea) {
  POINT cursor{};
  GetCursorPos(&cursor);
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  GetMonitorInfoW(MonitorFromPoint(cursor, MONITOR_DEFAULTTOPRIMARY), &info);
  return workArea ? info.rcWork : info.rcMonitor;
}

RECT MonitorAreaOf(HWND window) {
  MONITORINFO info{};
  info.cbSize = sizeof(info);
  GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &info);
  return info.rcMonitor;
}

void MoveWindowTo(HWND window, const RECT& rect, UINT flags = 0) {
  SetWindowPos(window, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
               SWP_NOZORDER | SWP_NOACTIVATE | flags);
}

}  // namespace

HostWindowFrame::HostWindowFrame(HWND window) : window_(window) { reportedState_ = CurrentState(); }

double HostWindowFrame::Scale() const {
  const RECT rect = WindowRect(window_);
  const POINT middle{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
  return MonitorDpiAt(middle) / kLogicalDpi;
}

int HostWindowFrame::ToPhysical(int logical) const {
  return static_cast<int>(std::lround(logical * Scale()));
}

int HostWindowFrame::ToLogical(int physical) const {
  return static_cast<int>(std::lround(physical / Scale()));
}

RECT HostWindowFrame::WindowRectForClient(RECT client) const {
  const auto style = static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_STYLE));
  const auto extendedStyle = static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_EXSTYLE));
  AdjustWindowRectEx(&client, style, FALSE, extendedStyle);
  return client;
}

void HostWindowFrame::minimize() { ShowWindow(window_, SW_MINIMIZE); }

void HostWindowFrame::maximize() {
  if (fullScreen_) setFullScreen(false);
  ShowWindow(window_, SW_MAXIMIZE);
}

void HostWindowFrame::restore() {
  if (fullScreen_) setFullScreen(false);
  ShowWindow(window_, SW_RESTORE);
}

bool HostWindowFrame::isMinimized() const { return IsIconic(window_) != 0; }

bool HostWindowFrame::isMaximized() const { return !fullScreen_ && IsZoomed(window_) != 0; }

// Full screen is the whole monitor without a frame; leaving it brings back
// the frame's style and its place (maximised or not) as they were.
void HostWindowFrame::setFullScreen(bool fullScreen) {
  if (fullScreen == isFullScreen() || !IsWindow(window_)) return;
  if (fullScreen) {
    SavedFrame saved;
    saved.style = GetWindowLongPtrW(window_, GWL_STYLE);
    saved.placement.length = sizeof(saved.placement);
    GetWindowPlacement(window_, &saved.placement);
    fullScreen_ = saved;
    SetWindowLongPtrW(window_, GWL_STYLE, saved.style & ~(WS_CAPTION | WS_THICKFRAME));
    MoveWindowTo(window_, MonitorAreaOf(window_), SWP_FRAMECHANGED);
  } else {
    const SavedFrame saved = *fullScreen_;
    fullScreen_.reset();
    SetWindowLongPtrW(window_, GWL_STYLE, saved.style);
    SetWindowPlacement(window_, &saved.placement);
    SetWindowPos(window_, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  }
  ReportStateWhenChanged();
}

// Without a title bar the frame keeps its sizing border and its task-bar
// buttons; the application draws its own title bar.
void HostWindowFrame::setTitleBarHidden(bool hidden) {
  if (fullScreen_) {
    fullScreen_->style =
        hidden ? (fullScreen_->style & ~WS_CAPTION) : (fullScreen_->style | WS_CAPTION);
    return;
  }
  const LONG_PTR style = GetWindowLongPtrW(window_, GWL_STYLE);
  const LONG_PTR wanted = hidden ? (style & ~WS_CAPTION) : (style | WS_CAPTION);
  if (wanted == style) return;
  // The client area keeps its size: the frame grows or shrinks around it.
  RECT client{};
  GetClientRect(window_, &client);
  MapWindowPoints(window_, nullptr, reinterpret_cast<POINT*>(&client), 2);
  SetWindowLongPtrW(window_, GWL_STYLE, wanted);
  MoveWindowTo(window_, WindowRectForClient(client), SWP_FRAMECHANGED);
}

void HostWindowFrame::setMinimumSize(const QSize& size) { minimumSize_ = size; }

void HostWindowFrame::setSize(const QSize& size) {
  QRect wanted = bounds();
  wanted.setSize(size.expandedTo(minimumSize_));
  setBounds(wanted);
}

void HostWindowFrame::center() {
  const RECT area = MonitorAreaAtCursor(true);
  const RECT rect = WindowRect(window_);
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  const int left = area.left + (area.right - area.left - width) / 2;
  const int top = area.top + (area.bottom - area.top - height) / 2;
  MoveWindowTo(window_, RECT{left, top, left + width, top + height});
}

QRect HostWindowFrame::bounds() const {
  RECT client{};
  GetClientRect(window_, &client);
  MapWindowPoints(window_, nullptr, reinterpret_cast<POINT*>(&client), 2);
  return QRect(ToLogical(client.left), ToLogical(client.top), ToLogical(client.right - client.left),
               ToLogical(client.bottom - client.top));
}

void HostWindowFrame::setBounds(const QRect& bounds) {
  if (fullScreen_) return;
  if (IsIconic(window_) || IsZoomed(window_)) ShowWindow(window_, SW_RESTORE);
  const RECT client{ToPhysical(bounds.x()), ToPhysical(bounds.y()),
                    ToPhysical(bounds.x() + bounds.width()),
                    ToPhysical(bounds.y() + bounds.height())};
  MoveWindowTo(window_, WindowRectForClient(client));
}

// The system moves the window with the mouse, as after a press on a title bar.
void HostWindowFrame::startDrag() {
  if (fullScreen_ || IsZoomed(window_)) return;
  ReleaseCapture();
  PostMessageW(window_, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, 0);
}

// A tool window has no task-bar button; the task bar notices the change only
// when the window is shown again.
void HostWindowFrame::setSkipTaskbar(bool skip) {
  if (skip == isSkippingTaskbar()) return;
  const LONG_PTR style = GetWindowLongPtrW(window_, GWL_EXSTYLE);
  const LONG_PTR wanted =
      skip ? ((style | WS_EX_TOOLWINDOW) & ~WS_EX_APPWINDOW) : (style & ~WS_EX_TOOLWINDOW);
  const bool visible = IsWindowVisible(window_) != 0;
  if (visible) ShowWindow(window_, SW_HIDE);
  SetWindowLongPtrW(window_, GWL_EXSTYLE, wanted);
  if (visible) ShowWindow(window_, SW_SHOWNA);
}

bool HostWindowFrame::isSkippingTaskbar() const {
  return (GetWindowLongPtrW(window_, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) != 0;
}

HostWindowFrame::State HostWindowFrame::CurrentState() const {
  if (IsIconic(window_)) return State::minimized;
  if (fullScreen_) return State::fullScreen;
  if (IsZoomed(window_)) return State::maximized;
  return State::normal;
}

void HostWindowFrame::ReportStateWhenChanged() {
  const State state = CurrentState();
  if (state == reportedState_) return;
  reportedState_ = state;
  notifyStateChanged();
}

std::optional<LRESULT> HostWindowFrame::HandleMessage(UINT message, WPARAM, LPARAM lparam) {
  if (message == WM_SIZE) {
    ReportStateWhenChanged();
    return std::nullopt;
  }
  if (message != WM_GETMINMAXINFO || !minimumSize_.isValid()) return std::nullopt;
  const RECT client{0, 0, ToPhysical(minimumSize_.width()), ToPhysical(minimumSize_.height())};
  const RECT frame = WindowRectForClient(client);
  auto* limits = reinterpret_cast<MINMAXINFO*>(lparam);
  limits->ptMinTrackSize.x = frame.right - frame.left;
  limits->ptMinTrackSize.y = frame.bottom - frame.top;
  return 0;
}

}  // namespace vorn::host
