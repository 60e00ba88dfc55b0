// Installs the crash handler after a sentinel filter, then crashes as the
// first argument says. The sentinel writes what it was given and what became
// of the dump to the file named by the second argument and lets the process
// end. "heap-held" crashes while holding the process heap's lock, as a fault
// inside the allocator does: the dump cannot be written then. A third and
// fourth argument replace the handler's start and write limits (milliseconds).
#include <windows.h>

#include <cstdio>

#include "crash_handler.h"

namespace {

const wchar_t* sentinelFile = nullptr;
volatile int* volatile nowhere = nullptr;

LONG WINAPI Sentinel(EXCEPTION_POINTERS* exception) {
  const auto outcome = static_cast<long>(vorn::host::LastCrashDumpOutcome());
  FILE* file = _wfopen(sentinelFile, L"wb");
  if (file) {
    std::fprintf(file, "%lu %llu %lu %ld\n",
                 static_cast<unsigned long>(exception->ExceptionRecord->ExceptionCode),
                 static_cast<unsigned long long>(
                     reinterpret_cast<UINT_PTR>(exception->ExceptionRecord->ExceptionAddress)),
                 static_cast<unsigned long>(GetCurrentThreadId()), outcome);
    std::fclose(file);
  }
  return EXCEPTION_EXECUTE_HANDLER;
}

[[gnu::noinline]] int Recurse(int depth) {
  volatile char frame[1024];
  frame[0] = static_cast<char>(depth);
  return Recurse(depth + 1) + frame[0];
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3 && argc != 5) return 2;
  sentinelFile = argv[2];
  vorn::host::CrashDumpLimits limits;
  if (argc == 5) {
    limits.startMilliseconds = static_cast<DWORD>(_wtoi(argv[3]));
    limits.writeMilliseconds = static_cast<DWORD>(_wtoi(argv[4]));
  }
  SetUnhandledExceptionFilter(&Sentinel);
  if (!vorn::host::InstallCrashHandler(limits)) return 3;
  if (lstrcmpW(argv[1], L"null-write") == 0) *nowhere = 1;
  if (lstrcmpW(argv[1], L"stack-overflow") == 0) return Recurse(0);
  if (lstrcmpW(argv[1], L"heap-held") == 0 && HeapLock(GetProcessHeap())) *nowhere = 1;
  return 4;
}
