#include "platform/async/worker.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace vorn::platform
