// The host program on Windows: one running copy per logon, the main window
// with the engine's view, and the one message loop of the process.
#include <windows.h>
#include <objbase.h>

#include <string>

#include "app_library.h"
#include "crash_handler.h"
#include "debug_console.h"
#include "fake_engine_view.h"
#include "host_window.h"
#include "launch_arguments.h"
#include "start_failure.h"
#ifdef VORN_QT_ENGINE
#include "qt/qt_engine_view.h"
#endif

namespace {
constexpr wchar_t kSingleInstanceMutex[] = L"Local\\VornDesktopSingleInstance";
constexpr wchar_t kMainWindowTitle[] = L"澜屿视频";
constexpr POINT kMainWindowOrigin{10, 10};
constexpr SIZE kMainWindowSize{1440, 900};
}  // namespace

using vorn::host::ReportStartFailure;

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  vorn::host::InstallCrashHandler();

  // Held until the process ends. A second copy leaves the first undisturbed.
  HANDLE instance = CreateMutexW(nullptr, TRUE, kSingleInstanceMutex);
  if (!instance) return 0;
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(instance);
    return 0;
  }

  if (!AttachConsole(ATTACH_PARENT_PROCESS) && IsDebuggerPresent()) {
    vorn::host::OpenDebugConsole();
  }
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

  std::string error;
  auto app = vorn::host::AppLibrary::Load(vorn::host::ProgramFolder(), &error);
  if (!app) {
    ReportStartFailure(error);
    return 1;
  }
  vorn::host::EngineProject project;
  project.dataFolder = vorn::host::ProgramFolder() + L"\\data";
  project.entry = app->Entry();
  project.entryArguments = vorn::host::ReadLaunchArguments();

#ifdef VORN_QT_ENGINE
  vorn::host::HostWindow window(std::move(project), &vorn::host::CreateQtEngineView);
#else
  // The host's own build has no Qt: a stand-in engine shows an empty window.
  vorn::host::HostWindow window(std::move(project), &vorn::host::CreateFakeEngineView);
#endif
  if (!window.CreateNativeWindow(kMainWindowTitle, kMainWindowOrigin, kMainWindowSize)) return 1;
  window.SetQuitWhenClosed(true);
#ifdef VORN_QT_ENGINE
  vorn::host::RunEngineMessageLoop();
#else
  vorn::host::RunMessageLoop();
#endif
  CoUninitialize();
  return 0;
}
