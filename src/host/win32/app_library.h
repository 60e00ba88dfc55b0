#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "platform/engine/app_entry.h"

namespace vorn::host {

// The application library "data\app.dll" beside the program, with its entry
// routine. Kept loaded for the life of the process.
class AppLibrary {
 public:
  // On failure returns null and sets `error` to the message for the user (the
  // same texts as the Linux host).
  static std::unique_ptr<AppLibrary> Load(const std::wstring& programFolder, std::string* error);
  ~AppLibrary();
  AppLibrary(const AppLibrary&) = delete;
  AppLibrary& operator=(const AppLibrary&) = delete;

  VornAppEntry Entry() const { return entry_; }

 private:
  AppLibrary() = default;
  HMODULE module_ = nullptr;
  VornAppEntry entry_ = nullptr;
};

// The folder of the running program, without a trailing separator.
std::wstring ProgramFolder();

}  // namespace vorn::host
