#pragma once

#include <windows.h>

#include <string>

namespace vorn::host {

// Owns one native top-level window with one child content window. Messages of
// the window reach HandleWindowMessage once WM_NCCREATE has tied the window to
// this object; earlier ones go to the default procedure.
class Win32Window {
 public:
  Win32Window();
  virtual ~Win32Window();
  Win32Window(const Win32Window&) = delete;
  Win32Window& operator=(const Win32Window&) = delete;

  // Creates the window, hidden, at `origin` and `size` in logical units scaled
  // by the DPI of the monitor nearest `origin`, then runs OnCreate. A second
  // call replaces the earlier window.
  bool CreateNativeWindow(const std::wstring& title, POINT origin, SIZE size);
  bool ShowNativeWindow();
  // OnWindowDestroy, the native window destroyed, and the window class
  // unregistered when no Win32Window is left.
  void DestroyNativeWindow();

  HWND NativeHandle() const { return window_; }
  RECT ClientArea() const;
  void AttachEngineView(HWND child);
  void SetQuitWhenClosed(bool quitWhenClosed) { quitOnClose_ = quitWhenClosed; }

  // The class name of the host's windows.
  static const wchar_t* ClassName();

 protected:
  virtual LRESULT HandleWindowMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  virtual bool OnCreate() { return true; }
  virtual void OnWindowDestroy() {}

 private:
  static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wparam,
                                          LPARAM lparam);
  static void RegisterWindowClass();
  static void UnregisterWindowClassWhenUnused();

  bool quitOnClose_ = false;
  HWND window_ = nullptr;
  HWND child_ = nullptr;

  static int liveObjects_;
  static bool classRegistered_;
};

// Runs the thread's message loop (every window of the thread) until the quit
// message; returns its code.
int RunMessageLoop();

}  // namespace vorn::host
