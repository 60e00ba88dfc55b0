#pragma once

#include <QString>
#include <cstdint>

namespace vorn::platform {

// An exclusive lock on a whole file, held through an open handle of that file
// (a descriptor on POSIX systems, a HANDLE on Windows). Made by
// FileLock::acquire. Move-only; the lock ends when the guard is released,
// destroyed or assigned over, which also covers leaving a scope by an exception.
class FileLockGuard {
 public:
  // A system file handle; -1 (INVALID_HANDLE_VALUE on Windows) holds nothing.
  using NativeHandle = std::intptr_t;
  static constexpr NativeHandle kNoHandle = -1;

  FileLockGuard() = default;
  FileLockGuard(QString path, NativeHandle handle);
  FileLockGuard(FileLockGuard&& other) noexcept;
  FileLockGuard& operator=(FileLockGuard&& other) noexcept;
  FileLockGuard(const FileLockGuard&) = delete;
  FileLockGuard& operator=(const FileLockGuard&) = delete;
  // Releases quietly; use release() to learn about a failed unlock.
  ~FileLockGuard();

  bool holdsLock() const { return handle_ != kNoHandle; }
  const QString& path() const { return path_; }

  // Unlocks and closes the handle. When unlocking fails the handle is closed
  // all the same (which ends the lock) and Error is thrown with the system's
  // error text. Does nothing when the guard holds no lock.
  void release();

 private:
  QString path_;
  NativeHandle handle_ = kNoHandle;
};

}  // namespace vorn::platform
