#pragma once

#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <memory>

#include "engine_view.h"
#include "platform/engine/engine.h"

namespace vorn::host {

class EmbeddedWindowMirror;
class HostWindowFrame;

// The engine as Qt: the first view creates the application object, makes the
// main window (with its own engine, through the window registry) and runs the
// application's entry routine on it. The window's widget becomes the host
// window's content; later windows (the player window) are Qt top-level
// windows of their own and get their views through the window-created
// callback. Every window is served by the one message loop, RunEngineMessageLoop.
class QtEngineView final : public EngineView {
 public:
  // The main window's view; null when the application closed its window
  // while starting.
  static std::unique_ptr<EngineView> CreateMainView(int width, int height,
                                                    const EngineProject& project);
  // The view of a window of the registry: the main window, whose widget goes
  // into the host's window, or a later window.
  QtEngineView(int windowId, bool mainWindow);
  ~QtEngineView() override;

  bool HasEngine() const override;
  HWND ViewWindow() const override;
  std::optional<LRESULT> HandleTopLevelWindowProc(HWND window, UINT message, WPARAM wparam,
                                                  LPARAM lparam) override;
  void RegisterPlugin(const char* registrarName) override;
  void SetWindowCreatedCallback(std::function<void(EngineView&)> callback) override;
  void SetNextFrameCallback(std::function<void()> callback) override;
  std::unique_ptr<HostMethodChannel> OpenMethodChannel(const std::string& name) override;
  void ReloadSystemFonts() override;
  void ForceRedraw() override;
  void SetViewWindowChangedCallback(std::function<void(HWND view)> callback) override;

 private:
  void AdoptHostWindow(HWND host);
  void KeepInHostWindow(HWND host);
  void PlaceInHostWindow(HWND host);
  std::optional<LRESULT> HandleClose(HWND host);

  const int windowId_;
  const bool mainWindow_;
  QPointer<platform::Engine> engine_;
  QPointer<QWidget> widget_;
  QWindow* hostWindow_ = nullptr;  // the host's window as Qt's parent of the widget
  QPointer<EmbeddedWindowMirror> mirror_;
  std::shared_ptr<HostWindowFrame> frame_;
  std::function<void(HWND view)> viewWindowChanged_;
  QMetaObject::Connection createdConnection_;
  QMetaObject::Connection destroyedConnection_;
};

// Runs the process's one message loop: Qt's, which takes every message of the
// thread (the host's windows too) as the plain loop does, and also ends on the
// application's quit. Returns the exit code.
int RunEngineMessageLoop();

// The engine factory of the host (EngineViewFactory).
std::unique_ptr<EngineView> CreateQtEngineView(int width, int height, const EngineProject& project);

}  // namespace vorn::host
