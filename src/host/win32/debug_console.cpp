#include "debug_console.h"

#include <windows.h>
#include <io.h>

#include <cstdio>
#include <iostream>

namespace vorn::host {

void OpenDebugConsole() {
  if (!AllocConsole()) return;
  FILE* ignored = nullptr;
  if (freopen_s(&ignored, "CONOUT$", "w", stdout) != 0) _dup2(_fileno(stdout), 1);
  if (freopen_s(&ignored, "CONOUT$", "w", stderr) != 0) _dup2(_fileno(stdout), 2);
  // The C++ streams follow the reopened C files again.
  std::ios::sync_with_stdio();
  std::cout.clear();
  std::cerr.clear();
  std::wcout.clear();
  std::wcerr.clear();
}

}  // namespace vorn::host
