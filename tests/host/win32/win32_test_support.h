#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace vorn::host::test {

// The folder of the test program; the programs and libraries it starts lie
// beside it.
std::wstring BuildFolder();

// A new empty folder under the temporary folder, removed with the object.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::wstring& Path() const { return path_; }

 private:
  std::wstring path_;
};

// Delivers the thread's messages until `done` or the time limit (ms).
bool PumpMessagesUntil(const std::function<bool()>& done, DWORD limit = 5000);

// A process started with CreateProcessW; its standard error is captured.
class ChildProcess {
 public:
  ChildProcess(const std::wstring& program, const std::vector<std::wstring>& arguments);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool Started() const { return process_ != nullptr; }
  DWORD Id() const { return id_; }
  // The exit code, or STILL_ACTIVE when it runs on past `limit` ms.
  DWORD WaitForExit(DWORD limit);
  bool Running() const;
  // What it wrote to standard error so far; call after it ended.
  std::string StandardError();
  // Its first visible top-level window of the host's class, waited for.
  HWND WaitForVisibleWindow(DWORD limit);

 private:
  HANDLE process_ = nullptr;
  HANDLE errorRead_ = nullptr;
  DWORD id_ = 0;
};

std::string ReadFileText(const std::wstring& path);

}  // namespace vorn::host::test
