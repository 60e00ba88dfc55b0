#pragma once

#include <windows.h>

#include <string>

namespace vorn::host {

// How long the crashing thread waits for the dump thread.
struct CrashDumpLimits {
  // For the dump thread to take the heap and open the file.
  DWORD startMilliseconds = 4000;
  // After that, for the dump to be written.
  DWORD writeMilliseconds = 15000;
};

// What became of the process's dump; the first of these to happen holds.
enum class CrashDumpOutcome : LONG {
  none,              // no crash yet, or no dump could be asked for
  written,           // the dump file is complete
  notWritten,        // the file could not be created, or writing it failed (it is deleted)
  startLimitPassed,  // the dump thread did not take the heap and open the file in time
  writeLimitPassed,  // the dump was not written in time
};

// Installs the process's unhandled-exception filter, which writes a minidump
// "crash-<ms since 1970>.dmp" into CrashDumpFolder() and then asks the filter
// installed before. Everything that may fail or allocate happens here: the
// folder is resolved, created and pruned (so with the new dump it holds at
// most six), and a thread is started that writes the dump when asked. The
// filter only formats the name into a preallocated buffer, hands the
// exception to that thread and waits, so a corrupt heap or an exhausted stack
// on the crashing thread still gives a dump. The wait is short: a dump that
// cannot start (the heap's lock is held by the crashed thread) or is not
// written within seconds (`limits`) is abandoned. Returns false when there is
// no usable folder or the thread cannot start; the filter is installed anyway
// and then only asks the previous one. Call once, first thing at start-up.
bool InstallCrashHandler(CrashDumpLimits limits = {});

// Read by the filter installed before, which runs after the dump.
CrashDumpOutcome LastCrashDumpOutcome();

// "<roaming application data>\Vorn\logs\crashes"; empty when that folder is
// unknown.
std::wstring CrashDumpFolder();

// The unhandled-exception filter.
LONG WINAPI WriteCrashDump(EXCEPTION_POINTERS* exception);

}  // namespace vorn::host
