#pragma once

#include <string>

namespace vorn::host {

// The lock that keeps one running copy per application-support folder (copies
// with their own VORN_APP_SUPPORT_DIR run side by side). It is an exclusive
// flock on a file there, held until the process ends, so a copy that died
// leaves nothing stale behind.
enum class SingleInstance { acquired, heldByAnother, unavailable };

struct SingleInstanceLock {
  SingleInstance outcome = SingleInstance::unavailable;
  // Why the lock could not be taken, in the system's words; empty otherwise.
  std::string reason;
};

// Takes the lock on "<folder>/vorn_desktop.lock" (the folder is created when
// missing). `acquired`: this process holds it for the rest of its life.
// `heldByAnother` is only another process holding it; a folder that cannot
// be made or a lock file that cannot be opened or locked is `unavailable`.
SingleInstanceLock acquireSingleInstance(const std::string& folder);

}  // namespace vorn::host
