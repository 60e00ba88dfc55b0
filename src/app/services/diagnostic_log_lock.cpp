#include "app/services/diagnostic_log_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#include <utility>

#include "platform/async/delay.h"
#include "platform/core/errors.h"

namespace vorn {

DiagnosticLogLock::DiagnosticLogLock(DiagnosticLogLock&& other) noexcept
    : handle_(std::exchange(other.handle_, -1)) {}

DiagnosticLogLock& DiagnosticLogLock::operator=(DiagnosticLogLock&& other) noexcept {
  if (this != &other) {
    if (handle_ >= 0) ::close(handle_);
    handle_ = std::exchange(other.handle_, -1);
  }
  return *this;
}

DiagnosticLogLock::~DiagnosticLogLock() {
  if (handle_ >= 0) ::close(handle_);  // closing the handle ends its lock
}

QCoro::Task<DiagnosticLogLock> acquireDiagnosticLogLock(QString path) {
  const int fd =
      ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    throw platform::Error(QStringLiteral("Cannot open ") + path + QStringLiteral(": ") +
                          qt_error_string(errno));
  }
  DiagnosticLogLock lock(fd);
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) {
      throw platform::Error(QStringLiteral("Cannot lock ") + path + QStringLiteral(": ") +
                            qt_error_string(errno));
    }
    co_await platform::delay(std::chrono::milliseconds(2));
  }
  co_return lock;
}

}  // namespace vorn
