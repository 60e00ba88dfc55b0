#pragma once

#include <string>

namespace vorn::host {

// Writes a short crash report when the process dies of SIGSEGV, SIGBUS,
// SIGILL, SIGFPE or SIGABRT: "crash-<ms since 1970>.dmp" in `folder` with the
// signal, its code, the faulting address, the thread and a backtrace. The
// folder is created and pruned here, at installation, so that the handler
// itself only formats into preallocated memory and uses async-signal-safe
// calls (a crash inside malloc must not hang the report). After the report the
// previous disposition is restored and the signal raised again, so the
// process ends as it would have without the writer. One report per process.
// Returns false when the folder cannot be made (the handler is then not
// installed). Call once, first thing at start-up.
bool installCrashWriter(const std::string& folder);

}  // namespace vorn::host
