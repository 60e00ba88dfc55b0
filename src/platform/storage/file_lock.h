#pragma once

#include <qcoro/qcorotask.h>

#include <QString>
#include <chrono>
#include <optional>

#include "platform/storage/file_lock_guard.h"

namespace vorn::platform {

// How long FileLock::acquire may wait, and the text it then fails with.
struct FileLockTimeLimit {
  std::chrono::milliseconds duration;
  // The what() of the TimeoutError; empty gives a text naming the file.
  QString message;
};

// Exclusive locks on whole files, shared by every window of the process and by
// other processes. Each acquire opens its own handle of the file, and the lock
// belongs to that handle (flock on POSIX systems, LockFileEx on Windows), so
// two acquires exclude each other even inside one process. POSIX record locks
// (fcntl) would not do: they belong to the process, so the second window would
// be granted the lock the first one holds.
//
// Not re-entrant: acquiring a lock that the caller already holds waits for the
// caller itself, until the time limit if there is one, otherwise for ever.
class FileLock {
 public:
  // Opens path for appending (creating it empty with mode 0600, and its
  // folder, when missing) and locks the whole file. The wait never blocks the
  // event loop. Fails with Error (with the system's error text) when the file
  // cannot be opened or locked, and with TimeoutError when the limit passes
  // first.
  static QCoro::Task<FileLockGuard> acquire(QString path,
                                            std::optional<FileLockTimeLimit> timeLimit = {});

  // The same without waiting, for code on a worker thread: a guard holding
  // the lock, or an empty one when another handle holds it. Fails with Error
  // when the file cannot be opened or locked.
  static FileLockGuard tryAcquire(const QString& path);
};

}  // namespace vorn::platform
