#include "win32_test_support.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "win32_window.h"

namespace vorn::host::test {

std::wstring BuildFolder() {
  wchar_t path[MAX_PATH * 4];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH * 4);
  std::wstring folder(path, length);
  return folder.substr(0, folder.find_last_of(L"\\/"));
}

ScratchFolder::ScratchFolder() {
  static std::atomic<int> counter{0};
  path_ = (std::filesystem::temp_directory_path() /
           (L"vorn-win32-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
            std::to_wstring(GetTickCount64()) + L"-" + std::to_wstring(counter++)))
              .wstring();
  std::filesystem::create_directories(path_);
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

bool PumpMessagesUntil(const std::function<bool()>& done, DWORD limit) {
  const ULONGLONG end = GetTickCount64() + limit;
  while (!done()) {
    if (GetTickCount64() > end) return false;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(message.wParam));  // kept for whoever runs the loop
        return done();
      }
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    if (!done()) Sleep(5);
  }
  return true;
}

namespace {

std::wstring Quoted(const std::wstring& text) { return L"\"" + text + L"\""; }

}  // namespace

ChildProcess::ChildProcess(const std::wstring& program, const std::vector<std::wstring>& arguments) {
  std::wstring commandLine = Quoted(program);
  for (const auto& argument : arguments) commandLine += L" " + Quoted(argument);
  SECURITY_ATTRIBUTES inheritable{sizeof(inheritable), nullptr, TRUE};
  HANDLE errorWrite = nullptr;
  if (!CreatePipe(&errorRead_, &errorWrite, &inheritable, 0)) return;
  SetHandleInformation(errorRead_, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = errorWrite;
  startup.hStdError = errorWrite;
  PROCESS_INFORMATION information{};
  if (CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                     nullptr, &startup, &information)) {
    process_ = information.hProcess;
    id_ = information.dwProcessId;
    CloseHandle(information.hThread);
  }
  CloseHandle(errorWrite);
}

ChildProcess::~ChildProcess() {
  if (process_) {
    if (Running()) {
      TerminateProcess(process_, 99);
      WaitForSingleObject(process_, 5000);
    }
    CloseHandle(process_);
  }
  if (errorRead_) CloseHandle(errorRead_);
}

DWORD ChildProcess::WaitForExit(DWORD limit) {
  if (WaitForSingleObject(process_, limit) != WAIT_OBJECT_0) return STILL_ACTIVE;
  DWORD code = 0;
  GetExitCodeProcess(process_, &code);
  return code;
}

bool ChildProcess::Running() const { return WaitForSingleObject(process_, 0) == WAIT_TIMEOUT; }

std::string ChildProcess::StandardError() {
  std::string text;
  char buffer[4096];
  DWORD available = 0;
  DWORD read = 0;
  // Only what is there: a process the child started (Wine's desktop) may hold
  // the pipe open long after the child ended.
  while (PeekNamedPipe(errorRead_, nullptr, 0, nullptr, &available, nullptr) && available > 0 &&
         ReadFile(errorRead_, buffer, sizeof(buffer), &read, nullptr) && read > 0) {
    text.append(buffer, read);
  }
  return text;
}

namespace {

struct WindowSearch {
  DWORD processId;
  HWND found;
};

BOOL CALLBACK MatchWindow(HWND window, LPARAM parameter) {
  auto* search = reinterpret_cast<WindowSearch*>(parameter);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  wchar_t className[128] = {};
  GetClassNameW(window, className, 128);
  if (owner == search->processId && IsWindowVisible(window) &&
      lstrcmpW(className, Win32Window::ClassName()) == 0) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

HWND ChildProcess::WaitForVisibleWindow(DWORD limit) {
  const ULONGLONG end = GetTickCount64() + limit;
  do {
    WindowSearch search{id_, nullptr};
    EnumWindows(&MatchWindow, reinterpret_cast<LPARAM>(&search));
    if (search.found) return search.found;
    Sleep(20);
  } while (GetTickCount64() < end && Running());
  return nullptr;
}

std::string ReadFileText(const std::wstring& path) {
  std::ifstream file(std::filesystem::path(path), std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace vorn::host::test
