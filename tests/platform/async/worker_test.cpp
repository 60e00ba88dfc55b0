#include "platform/async/worker.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include "platform/core/errors.h"
#include "support/task_outcome.h"

namespace vorn::platform {
namespace {

using testing::expectFailure;
using testing::expectValue;

TEST(WorkerTest, RunsOnAPoolThreadAndResumesOnTheCallersThread) {
  QThread* const callerThread = QThread::currentThread();
  QThread* workerThread = nullptr;
  const auto resumedOn = [&]() -> QCoro::Task<QThread*> {
    const int sum = co_await runOnWorker([&workerThread] {
      workerThread = QThread::currentThread();
      return 2 + 3;
    });
    EXPECT_EQ(sum, 5);
    co_return QThread::currentThread();
  };
  EXPECT_EQ(expectValue(resumedOn()), callerThread);
  EXPECT_NE(workerThread, nullptr);
  EXPECT_NE(workerThread, callerThread);
}

TEST(WorkerTest, AnExceptionOfTheFunctionReachesTheAwaiterWithItsKind) {
  expectFailure<FormatError>(runOnWorker([]() -> QByteArray { throw FormatError("密文无效"); }),
                             "密文无效");
  expectFailure<std::out_of_range>(runOnWorker([] { throw std::out_of_range("index"); }), "index");
}

// Small work runs at once on the caller's thread, but the caller resumes only
// from the event loop, so an event queued before is delivered first.
TEST(WorkerTest, RunHereRunsAtOnceAndResumesFromTheEventLoop) {
  QThread* ranOn = nullptr;
  bool queuedEventSeen = false;
  bool resumed = false;
  const auto caller = [&]() -> QCoro::Task<bool> {
    const int sum = co_await runHere([&ranOn] {
      ranOn = QThread::currentThread();
      return 2 + 3;
    });
    resumed = true;
    EXPECT_EQ(sum, 5);
    co_return queuedEventSeen;
  };
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [&] { queuedEventSeen = true; }, Qt::QueuedConnection);
  QCoro::Task<bool> task = caller();
  EXPECT_EQ(ranOn, QThread::currentThread());
  EXPECT_FALSE(resumed);
  EXPECT_TRUE(expectValue(std::move(task)));
}

TEST(WorkerTest, RunHereOrOnWorkerChoosesTheThread) {
  for (const bool onWorker : {false, true}) {
    QThread* ranOn = nullptr;
    const auto work = [&ranOn] { ranOn = QThread::currentThread(); };
    expectValue(runHereOrOnWorker(onWorker, work));
    EXPECT_EQ(ranOn == QThread::currentThread(), !onWorker) << onWorker;
  }
}

TEST(WorkerTest, RunHereGivesAnExceptionToTheAwaiterWithItsKind) {
  expectFailure<FormatError>(runHere([]() -> QByteArray { throw FormatError("密文无效"); }),
                             "密文无效");
  expectFailure<std::out_of_range>(runHere([] { throw std::out_of_range("index"); }), "index");
}

}  // namespace
}  // namespace vorn::platform
