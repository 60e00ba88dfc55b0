#include "host_window.h"

#include <utility>

namespace vorn::host {

HostWindow::HostWindow(EngineProject project, EngineViewFactory createView)
    : project_(std::move(project)), createView_(std::move(createView)) {}

HostWindow::~HostWindow() {
  // The channel will be released here first, once the boss key has one.
  view_.reset();
}

bool HostWindow::OnCreate() {
  if (!Win32Window::OnCreate()) return false;
  const RECT area = ClientArea();
  view_.reset();
  view_ = createView_(area.right - area.left, area.bottom - area.top, project_);
  if (!view_ || !view_->HasEngine() || !view_->ViewWindow()) return false;
  RegisterHostPlugins(*view_);
  view_->SetWindowCreatedCallback(&OnSecondWindowCreated);
  AttachEngineView(view_->ViewWindow());
  // The boss-key channel, its handler and the default hot key come here.
  view_->SetNextFrameCallback([this] { ShowNativeWindow(); });
  view_->ForceRedraw();
  return true;
}

LRESULT HostWindow::HandleWindowMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (view_) {
    if (const auto answer = view_->HandleTopLevelWindowProc(window, message, wparam, lparam)) {
      return *answer;
    }
  }
  if (message == WM_FONTCHANGE && view_) view_->ReloadSystemFonts();
  // WM_HOTKEY of the boss key is served here once the hot key exists.
  return Win32Window::HandleWindowMessage(window, message, wparam, lparam);
}

void HostWindow::OnWindowDestroy() {
  // The hot key and the channel are released here first, once they exist.
  view_.reset();
}

}  // namespace vorn::host
