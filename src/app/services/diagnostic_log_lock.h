#pragma once

#include <qcoro/qcorotask.h>

#include <QString>

namespace vorn {

// Holds the exclusive lock on the log's lock file until destroyed.
class DiagnosticLogLock {
 public:
  DiagnosticLogLock() = default;
  explicit DiagnosticLogLock(int handle) : handle_(handle) {}
  DiagnosticLogLock(DiagnosticLogLock&& other) noexcept;
  DiagnosticLogLock& operator=(DiagnosticLogLock&& other) noexcept;
  ~DiagnosticLogLock();

 private:
  int handle_ = -1;
};

// Opens the lock file for appending (creating it) and waits, without blocking
// the event loop, for an exclusive lock on it.
QCoro::Task<DiagnosticLogLock> acquireDiagnosticLogLock(QString path);

}  // namespace vorn
