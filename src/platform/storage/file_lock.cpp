#include "platform/storage/file_lock.h"

#include <qcoro/qcorosignal.h>

#include <QObject>
#include <QTimer>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/core/errors.h"
#include "platform/storage/atomic_file.h"

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QFile>
#include <cerrno>
#endif

// How a busy lock is waited for.
//
// The first attempt is non-blocking, on the event loop's thread; an unheld
// lock (the usual case) costs one system call and no thread. When the lock is
// busy, a short-lived worker thread makes the blocking call on the same handle
// and reports back to the event loop with a queued call. The kernel wakes the
// blocked call the moment the holder releases, so the hand-over is immediate,
// nothing spins, and the event loop keeps running. Polling with a timer
// back-off would add up to one back-off interval to every contended hand-over,
// which the diagnostic log (one lock per line, two windows writing) would feel.
//
// A blocking lock call cannot be interrupted portably, so when the waiting side
// gives up (time limit, or its coroutine goes away) the worker is left to
// finish on its own: detached, it takes the lock whenever the holder releases
// it and drops it at once by closing the handle. Detached threads do not hold
// up the end of the process, unlike the thread pool's.

namespace vorn::platform {
namespace {

using Handle = FileLockGuard::NativeHandle;
constexpr Handle kNoHandle = FileLockGuard::kNoHandle;

QString systemText(int error) { return qt_error_string(error); }

#ifdef Q_OS_WIN

HANDLE toWin(Handle handle) { return reinterpret_cast<HANDLE>(handle); }

Handle openLockFile(const QString& path) {
  const HANDLE file =
      CreateFileW(reinterpret_cast<const wchar_t*>(path.utf16()), GENERIC_READ | FILE_APPEND_DATA,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    throw Error(QStringLiteral("cannot open lock file %1: %2")
                    .arg(path, systemText(static_cast<int>(GetLastError()))));
  }
  return reinterpret_cast<Handle>(file);
}

void closeHandle(Handle handle) { CloseHandle(toWin(handle)); }

// Locks every byte the file has or may ever have.
int lockWholeFile(Handle handle, DWORD flags) {
  OVERLAPPED whole{};
  return LockFileEx(toWin(handle), LOCKFILE_EXCLUSIVE_LOCK | flags, 0, MAXDWORD, MAXDWORD, &whole)
             ? 0
             : static_cast<int>(GetLastError());
}

// 0 when locked, -1 when another handle holds the lock, else the error code.
int tryLock(Handle handle) {
  const int error = lockWholeFile(handle, LOCKFILE_FAIL_IMMEDIATELY);
  return error == ERROR_LOCK_VIOLATION ? -1 : error;
}

int lockBlocking(Handle handle) { return lockWholeFile(handle, 0); }

#else

Handle openLockFile(const QString& path) {
  const int fd = ::open(QFile::encodeName(path).constData(),
                        O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (fd < 0) {
    throw Error(QStringLiteral("cannot open lock file %1: %2").arg(path, systemText(errno)));
  }
  return fd;
}

void closeHandle(Handle handle) { ::close(static_cast<int>(handle)); }

int flockRetrying(Handle handle, int operation) {
  while (::flock(static_cast<int>(handle), operation) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

// 0 when locked, -1 when another handle holds the lock, else the error code.
int tryLock(Handle handle) {
  const int error = flockRetrying(handle, LOCK_EX | LOCK_NB);
  return error == EWOULDBLOCK ? -1 : error;
}

int lockBlocking(Handle handle) { return flockRetrying(handle, LOCK_EX); }

#endif

[[noreturn]] void failToLock(const QString& path, int error) {
  throw Error(QStringLiteral("cannot lock %1: %2").arg(path, systemText(error)));
}

class LockWaitNotifier : public QObject {
  Q_OBJECT

 Q_SIGNALS:
  void finished();
};

// What the waiting coroutine and the worker share. The worker alone uses the
// handle until it sets finished; after that whoever holds the mutex may take
// the handle. The handle is closed with the state unless it was taken.
struct BlockingWait {
  explicit BlockingWait(Handle lockHandle) : handle(lockHandle) {}
  ~BlockingWait() {
    if (handle != kNoHandle) closeHandle(handle);
  }

  std::mutex mutex;
  Handle handle;
  bool finished = false;   // the blocking call returned
  int error = 0;           // its error code; 0 when it locked
  bool abandoned = false;  // the waiting side is gone; notifier is dangling
  LockWaitNotifier* notifier = nullptr;
};

void waitOnWorker(const std::shared_ptr<BlockingWait>& wait) {
  const int error = lockBlocking(wait->handle);
  std::lock_guard lock(wait->mutex);
  wait->finished = true;
  wait->error = error;
  if (wait->abandoned) {
    closeHandle(std::exchange(wait->handle, kNoHandle));  // drops a lock nobody waits for
    return;
  }
  // Posted under the mutex: the waiting side marks itself abandoned under the
  // same mutex before it destroys the notifier, and Qt drops events posted to
  // an object that is destroyed before they are delivered.
  QMetaObject::invokeMethod(wait->notifier, &LockWaitNotifier::finished, Qt::QueuedConnection);
}

// Marks the wait abandoned when the waiting coroutine leaves, whichever way.
class AbandonOnExit {
 public:
  explicit AbandonOnExit(std::shared_ptr<BlockingWait> wait) : wait_(std::move(wait)) {}
  AbandonOnExit(const AbandonOnExit&) = delete;
  AbandonOnExit& operator=(const AbandonOnExit&) = delete;
  ~AbandonOnExit() {
    std::lock_guard lock(wait_->mutex);
    wait_->abandoned = true;
    wait_->notifier = nullptr;
  }

 private:
  std::shared_ptr<BlockingWait> wait_;
};

QString timeoutText(const QString& path, const FileLockTimeLimit& limit) {
  if (!limit.message.isEmpty()) return limit.message;
  return QStringLiteral("timed out after %1 ms waiting for the lock on %2")
      .arg(limit.duration.count())
      .arg(path);
}

// Opens the lock file (and its folder) and makes one non-blocking attempt.
// Gives the open handle and whether it holds the lock; fails with Error.
std::pair<Handle, bool> openAndTryLock(const QString& path) {
  createParentFolder(path);
  const Handle handle = openLockFile(path);
  const int immediate = tryLock(handle);
  if (immediate != 0 && immediate != -1) {
    closeHandle(handle);
    failToLock(path, immediate);
  }
  return {handle, immediate == 0};
}

}  // namespace

FileLockGuard FileLock::tryAcquire(const QString& path) {
  const auto [handle, locked] = openAndTryLock(path);
  if (locked) return FileLockGuard(path, handle);
  closeHandle(handle);
  return FileLockGuard();
}

QCoro::Task<FileLockGuard> FileLock::acquire(QString path,
                                             std::optional<FileLockTimeLimit> timeLimit) {
  const std::pair<Handle, bool> attempt = openAndTryLock(path);
  const Handle handle = attempt.first;
  if (attempt.second) co_return FileLockGuard(path, handle);
  if (timeLimit && timeLimit->duration.count() <= 0) {
    closeHandle(handle);
    throw TimeoutError(timeoutText(path, *timeLimit));
  }

  auto wait = std::make_shared<BlockingWait>(handle);
  LockWaitNotifier notifier;
  wait->notifier = &notifier;
  const AbandonOnExit abandonOnExit(wait);  // declared after notifier: runs before its destruction
  try {
    std::thread(waitOnWorker, wait).detach();
  } catch (const std::system_error& error) {
    throw Error(QStringLiteral("cannot wait for the lock on %1: %2")
                    .arg(path, QString::fromLocal8Bit(error.what())));
  }

  // The limit ends the wait like the worker does; the shared state then tells
  // which came first. A precise timer: a coarse one may end the wait early.
  QTimer limitTimer;
  if (timeLimit) {
    limitTimer.setTimerType(Qt::PreciseTimer);
    limitTimer.setSingleShot(true);
    QObject::connect(&limitTimer, &QTimer::timeout, &notifier, &LockWaitNotifier::finished);
    limitTimer.start(timeLimit->duration);
  }
  co_await qCoro(&notifier, &LockWaitNotifier::finished);

  std::unique_lock lock(wait->mutex);
  // The state decides, not how the wait ended: a lock taken just as the time
  // limit passed is still handed out.
  if (!wait->finished) {
    lock.unlock();
    throw TimeoutError(timeoutText(path, timeLimit.value()));  // only the limit resumes early
  }
  if (wait->error != 0) failToLock(path, wait->error);  // the state closes the handle
  co_return FileLockGuard(path, std::exchange(wait->handle, kNoHandle));
}

}  // namespace vorn::platform

#include "file_lock.moc"
