#include "platform/storage/file_lock.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <qcoro/qcorotimer.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <cerrno>
#include <chrono>
#include <exception>
#include <optional>
#include <stdexcept>
#include <vector>

#include "platform/core/errors.h"

namespace vorn::platform {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;

// Whether a handle of our own, opened apart from FileLock, is kept out.
bool lockedElsewhere(const QString& path) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool busy = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return busy;
}

// Runs a task to its end and rethrows its failure. QCoro 0.8's waitFor never
// returns for a task that fails, so it waits for a wrapper that catches.
struct Outcome {
  std::exception_ptr error;
};

template <class T>
QCoro::Task<Outcome> catchFailure(QCoro::Task<T> task, std::optional<T>* value) {
  try {
    value->emplace(co_await task);
  } catch (...) {
    co_return Outcome{std::current_exception()};
  }
  co_return Outcome{};
}

QCoro::Task<Outcome> catchFailure(QCoro::Task<void> task) {
  try {
    co_await task;
  } catch (...) {
    co_return Outcome{std::current_exception()};
  }
  co_return Outcome{};
}

template <class T>
T run(QCoro::Task<T> task) {
  std::optional<T> value;
  const Outcome outcome = QCoro::waitFor(catchFailure(std::move(task), &value));
  if (outcome.error) std::rethrow_exception(outcome.error);
  return std::move(*value);
}

void run(QCoro::Task<void> task) {
  const Outcome outcome = QCoro::waitFor(catchFailure(std::move(task)));
  if (outcome.error) std::rethrow_exception(outcome.error);
}

std::string failureText(QCoro::Task<FileLockGuard> task) {
  try {
    run(std::move(task));
  } catch (const std::exception& error) {
    return error.what();
  }
  return "no failure";
}

class FileLockTest : public ::testing::Test {
 protected:
  QString lockPath() const { return folder_.filePath("auth_tokens.lock"); }

  QTemporaryDir folder_;
};

TEST_F(FileLockTest, CreatesAnOwnerOnlyLockFileThatOtherHandlesCannotLock) {
  const mode_t oldMask = ::umask(0);
  const QString path = folder_.filePath("logs/deeper/zelk-logs.lock");
  FileLockGuard guard = run(FileLock::acquire(path));
  ::umask(oldMask);

  struct stat info {};
  ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  EXPECT_EQ(info.st_size, 0);
  EXPECT_TRUE(guard.holdsLock());
  EXPECT_EQ(guard.path(), path);
  EXPECT_TRUE(lockedElsewhere(path));

  guard.release();
  EXPECT_FALSE(guard.holdsLock());
  EXPECT_FALSE(lockedElsewhere(path));
  EXPECT_NO_THROW(guard.release());
}

TEST_F(FileLockTest, WaiterGetsTheLockPromptlyAfterReleaseWhileTheEventLoopRuns) {
  FileLockGuard holder = run(FileLock::acquire(lockPath()));

  QElapsedTimer clock;
  clock.start();
  int ticks = 0;
  int ticksBeforeRelease = 0;
  qint64 releasedAt = -1;
  QTimer ticker;
  ticker.setInterval(5);
  QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
  ticker.start();
  QTimer::singleShot(150, [&] {
    ticksBeforeRelease = ticks;
    releasedAt = clock.nsecsElapsed();
    holder.release();
  });

  FileLockGuard waiter = run(FileLock::acquire(lockPath()));
  const qint64 acquiredAt = clock.nsecsElapsed();

  ASSERT_GE(releasedAt, 0) << "the waiter got a lock that was still held";
  EXPECT_TRUE(waiter.holdsLock());
  EXPECT_GE(ticksBeforeRelease, 5) << "the event loop stalled during the wait";
  EXPECT_LT(acquiredAt - releasedAt, std::chrono::nanoseconds(500ms).count());
  EXPECT_TRUE(lockedElsewhere(lockPath()));
}

QCoro::Task<void> holdBriefly(QString path, int* inside, int* mostInside, int* finished) {
  FileLockGuard guard = co_await FileLock::acquire(path);
  *mostInside = std::max(*mostInside, ++*inside);
  co_await QCoro::sleepFor(10ms);
  --*inside;
  ++*finished;
}

TEST_F(FileLockTest, HoldersInOneProcessTakeTurns) {
  int inside = 0;
  int mostInside = 0;
  int finished = 0;
  std::vector<QCoro::Task<void>> holders;
  for (int i = 0; i < 4; ++i) {
    holders.push_back(holdBriefly(lockPath(), &inside, &mostInside, &finished));
  }
  for (auto& holder : holders) run(std::move(holder));
  EXPECT_EQ(finished, 4);
  EXPECT_EQ(mostInside, 1);
  EXPECT_FALSE(lockedElsewhere(lockPath()));
}

TEST_F(FileLockTest, TimeLimitFailsWithItsMessageAndLeavesNoLockBehind) {
  FileLockGuard holder = run(FileLock::acquire(lockPath()));

  QElapsedTimer clock;
  clock.start();
  EXPECT_EQ(failureText(FileLock::acquire(lockPath(), FileLockTimeLimit{60ms, "凭据锁等待超时"})),
            "凭据锁等待超时");
  EXPECT_GE(clock.elapsed(), 60);
  EXPECT_LT(clock.elapsed(), 2000);

  EXPECT_THAT(failureText(FileLock::acquire(lockPath(), FileLockTimeLimit{20ms, {}})),
              HasSubstr(lockPath().toStdString()));
  EXPECT_THROW(run(FileLock::acquire(lockPath(), FileLockTimeLimit{0ms, {}})), TimeoutError);
  EXPECT_TRUE(holder.holdsLock());

  // A wait that gave up takes the lock for a moment once it is free and drops
  // it at once; it must neither keep it nor hand it to anyone.
  holder.release();
  run(QCoro::sleepFor(200ms));
  EXPECT_FALSE(lockedElsewhere(lockPath()));
  FileLockGuard next = run(FileLock::acquire(lockPath(), FileLockTimeLimit{0ms, {}}));
  EXPECT_TRUE(next.holdsLock());
}

QCoro::Task<void> failWhileHolding(QString path) {
  FileLockGuard guard = co_await FileLock::acquire(path);
  throw std::runtime_error("action failed");
}

TEST_F(FileLockTest, GuardReleasesWhenDestroyedReplacedOrLeftByAnException) {
  {
    FileLockGuard guard = run(FileLock::acquire(lockPath()));
    EXPECT_TRUE(lockedElsewhere(lockPath()));
  }
  EXPECT_FALSE(lockedElsewhere(lockPath()));

  EXPECT_THROW(run(failWhileHolding(lockPath())), std::runtime_error);
  EXPECT_FALSE(lockedElsewhere(lockPath()));

  const QString otherPath = folder_.filePath("other.lock");
  FileLockGuard guard = run(FileLock::acquire(lockPath()));
  FileLockGuard moved = std::move(guard);
  EXPECT_FALSE(guard.holdsLock());
  EXPECT_TRUE(lockedElsewhere(lockPath()));
  moved = run(FileLock::acquire(otherPath));
  EXPECT_FALSE(lockedElsewhere(lockPath()));
  EXPECT_TRUE(lockedElsewhere(otherPath));
}

TEST_F(FileLockTest, TryAcquireTakesAFreeLockAndNeverWaits) {
  FileLockGuard first = FileLock::tryAcquire(lockPath());
  EXPECT_TRUE(first.holdsLock());
  EXPECT_TRUE(lockedElsewhere(lockPath()));
  // Busy, even for another handle of this process: an empty guard at once.
  EXPECT_FALSE(FileLock::tryAcquire(lockPath()).holdsLock());
  first.release();
  EXPECT_TRUE(FileLock::tryAcquire(lockPath()).holdsLock());
  EXPECT_FALSE(lockedElsewhere(lockPath()));  // that guard is gone again

  ASSERT_TRUE(QDir(folder_.path()).mkdir("folder.lock"));
  EXPECT_THROW(FileLock::tryAcquire(folder_.filePath("folder.lock")), Error);
}

TEST_F(FileLockTest, FileThatCannotBeOpenedFails) {
  ASSERT_TRUE(QDir(folder_.path()).mkdir("folder.lock"));
  EXPECT_THAT(failureText(FileLock::acquire(folder_.filePath("folder.lock"))),
              HasSubstr("cannot open lock file " + folder_.filePath("folder.lock").toStdString() +
                        ": " + qt_error_string(EISDIR).toStdString()));

  QFile plain(folder_.filePath("plain"));
  ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
  plain.close();
  EXPECT_THAT(failureText(FileLock::acquire(folder_.filePath("plain/auth_tokens.lock"))),
              HasSubstr("cannot create folder"));
}

}  // namespace
}  // namespace vorn::platform
