#include "platform/storage/file_lock_guard.h"

#include <utility>

#include "platform/core/errors.h"

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace vorn::platform {
namespace {

// Unlocks and closes; gives the system's error code of the unlock, 0 when it
// worked. The handle is closed either way.
int unlockAndClose(FileLockGuard::NativeHandle handle) {
#ifdef Q_OS_WIN
  const HANDLE file = reinterpret_cast<HANDLE>(handle);
  OVERLAPPED whole{};
  const int error = UnlockFileEx(file, 0, MAXDWORD, MAXDWORD, &whole) ? 0 : int(GetLastError());
  CloseHandle(file);
  return error;
#else
  const int fd = static_cast<int>(handle);
  const int error = ::flock(fd, LOCK_UN) == 0 ? 0 : errno;
  ::close(fd);
  return error;
#endif
}

}  // namespace

FileLockGuard::FileLockGuard(QString path, NativeHandle handle)
    : path_(std::move(path)), handle_(handle) {}

FileLockGuard::FileLockGuard(FileLockGuard&& other) noexcept
    : path_(std::move(other.path_)), handle_(std::exchange(other.handle_, kNoHandle)) {}

FileLockGuard& FileLockGuard::operator=(FileLockGuard&& other) noexcept {
  if (this != &other) {
    if (holdsLock()) unlockAndClose(std::exchange(handle_, kNoHandle));
    path_ = std::move(other.path_);
    handle_ = std::exchange(other.handle_, kNoHandle);
  }
  return *this;
}

FileLockGuard::~FileLockGuard() {
  if (holdsLock()) unlockAndClose(handle_);
}

void FileLockGuard::release() {
  if (!holdsLock()) return;
  const int error = unlockAndClose(std::exchange(handle_, kNoHandle));
  if (error != 0) {
    throw Error(QStringLiteral("cannot unlock %1: %2").arg(path_, qt_error_string(error)));
  }
}

}  // namespace vorn::platform
