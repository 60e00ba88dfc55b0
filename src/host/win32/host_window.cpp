#include "host_window.h"

#include <utility>

namespace vorn::host {

HostWindow::HostWindow(EngineProject project, EngineViewFactory createView)
    : project_(std::move(project)), createView_(std::move(createView)) {}

HostWindow::~HostWindow() { ReleaseBossKeyAndView(); }

void HostWindow::ReleaseBossKeyAndView() {
  // The hot key goes while the window handle is still valid, then the
  // channel, then the engine that carries it.
  bossKey_.UnregisterBossHotKey();
  bossKeyChannel_.reset();
  view_.reset();
}

bool HostWindow::OnCreate() {
  if (!Win32Window::OnCreate()) return false;
  const RECT area = ClientArea();
  ReleaseBossKeyAndView();
  view_ = createView_(area.right - area.left, area.bottom - area.top, project_);
  if (!view_ || !view_->HasEngine() || !view_->ViewWindow()) return false;
  RegisterHostPlugins(*view_);
  view_->SetWindowCreatedCallback(&OnSecondWindowCreated);
  AttachEngineView(view_->ViewWindow());
  view_->SetViewWindowChangedCallback([this](HWND view) { AttachEngineView(view); });
  OpenBossKeyChannel();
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
  if (message == WM_HOTKEY && wparam == static_cast<WPARAM>(kBossHotKeyId) && bossKeyChannel_) {
    bossKeyChannel_->InvokeMethod("hotkeyPressed");
    return 0;
  }
  return Win32Window::HandleWindowMessage(window, message, wparam, lparam);
}

void HostWindow::OnWindowDestroy() { ReleaseBossKeyAndView(); }

void HostWindow::OpenBossKeyChannel() {
  bossKeyChannel_ = view_->OpenMethodChannel(kBossKeyChannel);
  if (bossKeyChannel_) {
    bossKeyChannel_->SetMethodCallHandler(
        [this](const std::string& method, const vorn::Json& arguments) {
          return bossKey_.HandleHotkeyCall(method, arguments);
        });
  }
  // A refusal (Alt+Q held elsewhere) is not reported: the application's
  // stored shortcut replaces it moments later.
  bossKey_.registerDefault();
}

}  // namespace vorn::host
