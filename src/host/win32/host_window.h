#pragma once

#include <memory>

#include "engine_view.h"
#include "host/core/boss_hot_key.h"
#include "win32_hot_key_registrar.h"
#include "win32_window.h"

namespace vorn::host {

// The main window: hosts the engine's view as its content and serves the boss
// key (the channel "vorn/boss_key" and the global hot key).
class HostWindow : public Win32Window {
 public:
  HostWindow(EngineProject project, EngineViewFactory createView);
  ~HostWindow() override;

  EngineView* View() const { return view_.get(); }
  const BossHotKey& BossKey() const { return bossKey_; }

  static constexpr const char* kBossKeyChannel = "vorn/boss_key";

 protected:
  LRESULT HandleWindowMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override;
  bool OnCreate() override;
  void OnWindowDestroy() override;

 private:
  void OpenBossKeyChannel();
  void ReleaseBossKeyAndView();

  Win32HotKeyRegistrar hotKeyRegistrar_{*this};
  // The hot key's modifiers, virtual-key code and registered flag.
  BossHotKey bossKey_{hotKeyRegistrar_};
  EngineProject project_;
  EngineViewFactory createView_;
  std::unique_ptr<EngineView> view_;
  std::unique_ptr<HostMethodChannel> bossKeyChannel_;
};

}  // namespace vorn::host
