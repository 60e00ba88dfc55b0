#include "crash_handler.h"

#include <dbghelp.h>
#include <knownfolders.h>
#include <shlobj.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "host/core/crash_dump_pruning.h"

namespace vorn::host {

namespace {

constexpr std::size_t kPathCapacity = 32768;
// The file time of 1970-01-01 in 100 ns steps.
constexpr long long kUnixEpochFileTime = 116444736000000000LL;
constexpr ULONG kStackGuaranteeBytes = 64 * 1024;

// Set at installation; the filter only reads them.
LPTOP_LEVEL_EXCEPTION_FILTER previousFilter = nullptr;
// The crashing thread waits this long for the dump thread to take the heap and
// open the file, and then for the dump to be written. A fault inside the
// allocator leaves the heap's lock with the crashing thread; the dump, which
// allocates, would then wait for it forever and the window would freeze. Past
// either limit the dump is abandoned and the previous filter decides.
CrashDumpLimits limits;
wchar_t dumpPath[kPathCapacity];
std::size_t folderLength = 0;
HANDLE dumpRequested = nullptr;
HANDLE dumpStarted = nullptr;
HANDLE dumpWritten = nullptr;
// Handed from the crashing thread to the dump thread.
EXCEPTION_POINTERS* volatile crashException = nullptr;
volatile DWORD crashThreadId = 0;
volatile LONG dumpClaimed = 0;
volatile LONG dumpOutcome = static_cast<LONG>(CrashDumpOutcome::none);

// The first outcome to be settled stays.
void Settle(CrashDumpOutcome outcome) {
  InterlockedCompareExchange(&dumpOutcome, static_cast<LONG>(outcome),
                             static_cast<LONG>(CrashDumpOutcome::none));
}

wchar_t* AppendDecimal(wchar_t* out, long long value) {
  unsigned long long magnitude = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                           : static_cast<unsigned long long>(value);
  if (value < 0) *out++ = L'-';
  wchar_t digits[24];
  int count = 0;
  do {
    digits[count++] = static_cast<wchar_t>(L'0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  while (count > 0) *out++ = digits[--count];
  return out;
}

wchar_t* AppendText(wchar_t* out, const wchar_t* text) {
  while (*text) *out++ = *text++;
  return out;
}

long long MillisecondsSince1970() {
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  const long long ticks =
      (static_cast<long long>(now.dwHighDateTime) << 32) | static_cast<long long>(now.dwLowDateTime);
  return (ticks - kUnixEpochFileTime) / 10000;
}

// Completes dumpPath after the folder: "\crash-<ms>.dmp".
void FormatDumpName() {
  wchar_t* out = dumpPath + folderLength;
  out = AppendText(out, L"\\crash-");
  out = AppendDecimal(out, MillisecondsSince1970());
  out = AppendText(out, L".dmp");
  *out = L'\0';
}

// Blocks while another thread holds the process heap's lock.
void WaitForTheHeap() {
  HANDLE heap = GetProcessHeap();
  if (HeapLock(heap)) HeapUnlock(heap);
}

// Wine's dump writer, given a process its symbol handler does not know,
// registers it with every module's symbols loaded and then copies the unwind
// data of every function of every module into the dump, reading each piece
// through the Wine server (a small program: 47 000 round trips). With the
// program's Qt and media libraries loaded that took 45 s on a busy machine,
// far past the write limit. A process registered without its modules gets the
// same threads, modules and stacks in its dump, as Windows writes it, within
// two seconds there.
bool RegisterWithSymbolHandler() { return SymInitializeW(GetCurrentProcess(), nullptr, FALSE); }

BOOL WriteMinidump(HANDLE file) {
  MINIDUMP_EXCEPTION_INFORMATION information{};
  information.ThreadId = crashThreadId;
  information.ExceptionPointers = crashException;
  information.ClientPointers = FALSE;
  // Registered here, not at installation: it costs a start-up nothing. Already
  // registered by someone else, it stays theirs.
  const bool registered = RegisterWithSymbolHandler();
  const BOOL written = MiniDumpWriteDump(GetCurrentProcess(), GetCurrentProcessId(), file,
                                         MiniDumpNormal, &information, nullptr, nullptr);
  const DWORD error = GetLastError();
  if (registered) SymCleanup(GetCurrentProcess());
  SetLastError(error);
  return written;
}

void WriteDumpFile() {
  WaitForTheHeap();
  HANDLE file = CreateFileW(dumpPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  SetEvent(dumpStarted);
  if (file == INVALID_HANDLE_VALUE) return Settle(CrashDumpOutcome::notWritten);
  const BOOL written = WriteMinidump(file);
  if (written) {
    CloseHandle(file);
    return Settle(CrashDumpOutcome::written);
  }
  const DWORD error = GetLastError();
  CloseHandle(file);
  std::fwprintf(stderr, L"MiniDumpWriteDump failed with Windows error %lu\n",
                static_cast<unsigned long>(error));
  DeleteFileW(dumpPath);
  Settle(CrashDumpOutcome::notWritten);
}

DWORD WINAPI DumpThread(void*) {
  for (;;) {
    if (WaitForSingleObject(dumpRequested, INFINITE) != WAIT_OBJECT_0) return 0;
    WriteDumpFile();
    SetEvent(dumpWritten);
  }
}

bool PrepareDumpFolder() {
  const std::wstring folder = CrashDumpFolder();
  if (folder.empty() || folder.size() + 64 >= kPathCapacity) return false;
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error || !std::filesystem::is_directory(folder, error)) return false;
  pruneCrashDumps(folder);
  folder.copy(dumpPath, folder.size());
  folderLength = folder.size();
  dumpPath[folderLength] = L'\0';
  return true;
}

bool StartDumpThread() {
  dumpRequested = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  dumpStarted = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  dumpWritten = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (!dumpRequested || !dumpStarted || !dumpWritten) return false;
  HANDLE thread = CreateThread(nullptr, 0, &DumpThread, nullptr, 0, nullptr);
  if (!thread) return false;
  CloseHandle(thread);
  return true;
}

bool dumpReady = false;

}  // namespace

std::wstring CrashDumpFolder() {
  wchar_t* roaming = nullptr;
  if (FAILED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &roaming))) {
    CoTaskMemFree(roaming);
    return {};
  }
  std::wstring folder = std::wstring(roaming) + L"\\Vorn\\logs\\crashes";
  CoTaskMemFree(roaming);
  return folder;
}

LONG WINAPI WriteCrashDump(EXCEPTION_POINTERS* exception) {
  // One dump per process: a second thread that crashes meanwhile goes
  // straight to the previous filter.
  if (dumpReady && InterlockedCompareExchange(&dumpClaimed, 1, 0) == 0) {
    FormatDumpName();
    crashException = exception;
    crashThreadId = GetCurrentThreadId();
    SetEvent(dumpRequested);
    if (WaitForSingleObject(dumpStarted, limits.startMilliseconds) != WAIT_OBJECT_0) {
      Settle(CrashDumpOutcome::startLimitPassed);
    } else if (WaitForSingleObject(dumpWritten, limits.writeMilliseconds) != WAIT_OBJECT_0) {
      Settle(CrashDumpOutcome::writeLimitPassed);
    }
  }
  if (previousFilter) return previousFilter(exception);
  return EXCEPTION_EXECUTE_HANDLER;
}

CrashDumpOutcome LastCrashDumpOutcome() {
  return static_cast<CrashDumpOutcome>(InterlockedCompareExchange(&dumpOutcome, 0, 0));
}

bool InstallCrashHandler(CrashDumpLimits dumpLimits) {
  limits = dumpLimits;
  // Stack kept back for handling a stack overflow of the starting thread, so
  // the filter can still run and hand the exception on.
  ULONG guarantee = kStackGuaranteeBytes;
  SetThreadStackGuarantee(&guarantee);
  dumpReady = PrepareDumpFolder() && StartDumpThread();
  previousFilter = SetUnhandledExceptionFilter(&WriteCrashDump);
  return dumpReady;
}

}  // namespace vorn::host
