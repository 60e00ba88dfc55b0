#include "win32_window.h"

#include <dwmapi.h>

#include "dpi_scaling.h"
#include "title_bar_theme.h"

namespace vorn::host {

namespace {

constexpr wchar_t kWindowClass[] = L"VornDesktopHostWindow";
constexpr int kIconResource = 101;

using EnableNonClientDpiScalingFunction = BOOL(WINAPI*)(HWND);

void EnableNonClientDpiScalingWhenPresent(HWND window) {
  HMODULE user32 = LoadLibraryW(L"User32.dll");
  if (!user32) return;
  // Missing before Windows 10 1607: skipped there.
  auto enable = reinterpret_cast<EnableNonClientDpiScalingFunction>(
      reinterpret_cast<void*>(GetProcAddress(user32, "EnableNonClientDpiScaling")));
  if (enable) enable(window);
  FreeLibrary(user32);
}

}  // namespace

int Win32Window::liveObjects_ = 0;
bool Win32Window::classRegistered_ = false;

Win32Window::Win32Window() { ++liveObjects_; }

Win32Window::~Win32Window() {
  --liveObjects_;
  // A virtual call here reaches the base's OnWindowDestroy only: a subclass has
  // released its own parts in its destructor already.
  DestroyNativeWindow();
}

const wchar_t* Win32Window::ClassName() { return kWindowClass; }

void Win32Window::RegisterWindowClass() {
  if (classRegistered_) return;
  WNDCLASSW windowClass{};
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = &Win32Window::WindowProcedure;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.hIcon = LoadIconW(windowClass.hInstance, MAKEINTRESOURCEW(kIconResource));
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.lpszClassName = kWindowClass;
  // The flag follows what Windows did: a class still registered (a window of
  // it was alive when it was last unregistered) counts as registered.
  classRegistered_ =
      RegisterClassW(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

void Win32Window::UnregisterWindowClassWhenUnused() {
  if (liveObjects_ != 0 || !classRegistered_) return;
  // Fails while a window of the class exists; the class then stays registered.
  if (UnregisterClassW(kWindowClass, nullptr)) classRegistered_ = false;
}

bool Win32Window::CreateNativeWindow(const std::wstring& title, POINT origin, SIZE size) {
  DestroyNativeWindow();
  RegisterWindowClass();
  const WindowPlacement placement = ScaleForDpi(origin, size, MonitorDpiAt(origin));
  HWND window = CreateWindowExW(0, kWindowClass, title.c_str(), WS_OVERLAPPEDWINDOW, placement.x,
                                placement.y, placement.width, placement.height, nullptr, nullptr,
                                GetModuleHandleW(nullptr), this);
  if (!window) return false;
  ApplyTitleBarTheme(window);
  return OnCreate();
}

bool Win32Window::ShowNativeWindow() { return ShowWindow(window_, SW_SHOWNORMAL) != 0; }

void Win32Window::DestroyNativeWindow() {
  OnWindowDestroy();
  if (window_) {
    DestroyWindow(window_);
    window_ = nullptr;
  }
  UnregisterWindowClassWhenUnused();
}

RECT Win32Window::ClientArea() const {
  RECT area{};
  GetClientRect(window_, &area);
  return area;
}

void Win32Window::AttachEngineView(HWND child) {
  child_ = child;
  SetParent(child, window_);
  const RECT area = ClientArea();
  MoveWindow(child, area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);
  SetFocus(child);
}

LRESULT CALLBACK Win32Window::WindowProcedure(HWND window, UINT message, WPARAM wparam,
                                              LPARAM lparam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
    auto* self = static_cast<Win32Window*>(create->lpCreateParams);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    EnableNonClientDpiScalingWhenPresent(window);
    self->window_ = window;
    return DefWindowProcW(window, message, wparam, lparam);
  }
  auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (message == WM_NCDESTROY) {
    // The last message: nothing may reach the object through this window again.
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    return DefWindowProcW(window, message, wparam, lparam);
  }
  if (self) return self->HandleWindowMessage(window, message, wparam, lparam);
  return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT Win32Window::HandleWindowMessage(HWND window, UINT message, WPARAM wparam,
                                         LPARAM lparam) {
  switch (message) {
    case WM_DESTROY:
      OnWindowDestroy();
      window_ = nullptr;
      child_ = nullptr;
      UnregisterWindowClassWhenUnused();
      if (quitOnClose_) PostQuitMessage(0);
      return 0;
    case WM_DPICHANGED: {
      const auto* suggested = reinterpret_cast<const RECT*>(lparam);
      SetWindowPos(window, nullptr, suggested->left, suggested->top,
                   suggested->right - suggested->left, suggested->bottom - suggested->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      return 0;
    }
    case WM_SIZE:
      if (child_) {
        const RECT area = ClientArea();
        MoveWindow(child_, area.left, area.top, area.right - area.left, area.bottom - area.top,
                   TRUE);
      }
      return 0;
    case WM_ACTIVATE:
      if (child_) SetFocus(child_);
      return 0;
    case WM_DWMCOLORIZATIONCOLORCHANGED:
      ApplyTitleBarTheme(window);
      return 0;
    default:
      // A switch between light and dark comes as a setting change, which
      // the default procedure handles too.
      if (IsAppThemeSettingChange(message, lparam)) ApplyTitleBarTheme(window);
      // The message's own window: the handle may be forgotten already.
      return DefWindowProcW(window, message, wparam, lparam);
  }
}

int RunMessageLoop() {
  MSG message{};
  // GetMessageW gives -1 on a failure: that ends the loop too.
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}

}  // namespace vorn::host
