#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/core/boss_hot_key.h"
#include "platform/core/json_fwd.h"
#include "platform/engine/app_entry.h"

namespace vorn::host {

// What the engine loads: the folder "data" beside the program, the
// application library there with its entry routine, and the arguments after
// the program name as UTF-8 texts.
struct EngineProject {
  std::wstring dataFolder;
  VornAppEntry entry = nullptr;
  std::vector<std::string> entryArguments;
};

// The host's side of a method channel on the engine's messenger, with the
// engine's standard method codec. Released with its owner; the engine must
// outlive it.
class HostMethodChannel {
 public:
  using CallHandler =
      std::function<HotKeyCallReply(const std::string& method, const vorn::Json& arguments)>;

  virtual ~HostMethodChannel() = default;
  // Serves the application's calls; calls that do not decode are answered as
  // not implemented.
  virtual void SetMethodCallHandler(CallHandler handler) = 0;
  // Calls a method of the application without arguments; no reply is awaited.
  virtual void InvokeMethod(const std::string& method) = 0;
};

// The engine's view as the host uses it: a view controller that owns the
// engine and its native child window.
class EngineView {
 public:
  virtual ~EngineView() = default;

  virtual bool HasEngine() const = 0;
  // The view's native child window; null when there is no view.
  virtual HWND ViewWindow() const = 0;
  // Offered every message of the top-level window first; a value answers it.
  virtual std::optional<LRESULT> HandleTopLevelWindowProc(HWND window, UINT message, WPARAM wparam,
                                                          LPARAM lparam) = 0;
  // Calls the plugin's registration entry point with the engine's registrar
  // of that name.
  virtual void RegisterPlugin(const char* registrarName) = 0;
  // Called for every further top-level window the application creates, with
  // that window's view.
  virtual void SetWindowCreatedCallback(std::function<void(EngineView&)> callback) = 0;
  // Called once, when the engine has produced its next frame.
  virtual void SetNextFrameCallback(std::function<void()> callback) = 0;
  // Opens the channel of that name on the engine's messenger.
  virtual std::unique_ptr<HostMethodChannel> OpenMethodChannel(const std::string& name) = 0;
  virtual void ReloadSystemFonts() = 0;
  virtual void ForceRedraw() = 0;
  // Called with the view's new native child window when the engine made it
  // anew (Qt does when a window first shows OpenGL content). An engine that
  // never replaces its window never calls it.
  virtual void SetViewWindowChangedCallback(std::function<void(HWND view)> callback) {
    (void)callback;
  }
};

// Creates the view controller (engine and view) at the given size.
using EngineViewFactory =
    std::function<std::unique_ptr<EngineView>(int width, int height, const EngineProject&)>;

// The nine native plugins, in registration order.
void RegisterHostPlugins(EngineView& view);

// The window-created callback: later windows get the plugins only.
void OnSecondWindowCreated(EngineView& view);

}  // namespace vorn::host
