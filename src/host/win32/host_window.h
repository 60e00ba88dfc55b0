#pragma once

#include <memory>

#include "engine_view.h"
#include "win32_window.h"

namespace vorn::host {

// The main window: hosts the engine's view as its content.
class HostWindow : public Win32Window {
 public:
  HostWindow(EngineProject project, EngineViewFactory createView);
  ~HostWindow() override;

  EngineView* View() const { return view_.get(); }

 protected:
  LRESULT HandleWindowMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override;
  bool OnCreate() override;
  void OnWindowDestroy() override;

 private:
  // Belong to the boss key's global hot key.
  int hotKeyModifiers_ = 0;
  int hotKeyVirtualKey_ = 0;
  bool hotKeyRegistered_ = false;
  EngineProject project_;
  EngineViewFactory createView_;
  std::unique_ptr<EngineView> view_;
};

}  // namespace vorn::host
