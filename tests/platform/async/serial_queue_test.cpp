#include "platform/async/serial_queue.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <chrono>
#include <memory>
#include <vector>

#include "platform/async/completion.h"
#include "platform/async/delay.h"
#include "platform/core/errors.h"
#include "support/task_outcome.h"

namespace vorn::platform {
namespace {

using namespace std::chrono_literals;
using testing::expectFailure;
using testing::expectValue;
using testing::waitForOutcome;

// An operation that logs its start and end around a wait of `duration`.
auto loggedStep(QStringList& log, int id, std::chrono::milliseconds duration) {
  return [&log, id, duration]() -> QCoro::Task<int> {
    log << QStringLiteral("start %1").arg(id);
    if (duration > 0ms) co_await delay(duration);
    log << QStringLiteral("end %1").arg(id);
    co_return id;
  };
}

// An operation that fails with StateError(message) after a short wait.
auto failingStep(const char* message) {
  return [message]() -> QCoro::Task<void> {
    co_await delay(5ms);
    throw StateError(message);
  };
}

TEST(SerialQueueTest, RunsInQueuedOrderOneAtATimeWhateverTheirSpeed) {
  SerialQueue queue;
  QStringList log;

  auto slow = queue.run(loggedStep(log, 1, 40ms));
  auto instant = queue.run(loggedStep(log, 2, 0ms));
  auto medium = queue.run(loggedStep(log, 3, 10ms));
  // Nobody awaits this one: it still runs, in its turn.
  { auto dropped = queue.run(loggedStep(log, 4, 0ms)); }
  EXPECT_FALSE(queue.isIdle());

  EXPECT_EQ(expectValue(std::move(instant)), 2);
  EXPECT_EQ(expectValue(std::move(slow)), 1);
  EXPECT_EQ(expectValue(std::move(medium)), 3);
  QCoro::waitFor(queue.whenIdle());
  EXPECT_TRUE(queue.isIdle());
  EXPECT_EQ(log, QStringList({"start 1", "end 1", "start 2", "end 2", "start 3", "end 3", "start 4",
                              "end 4"}));
}

TEST(SerialQueueTest, AFailureGoesToItsOwnCallerAndTheNextOperationStillRuns) {
  SerialQueue queue(SerialQueue::FailurePolicy::toCallerOnly);
  QStringList log;

  auto failing = queue.run(failingStep("广播失败"));
  auto next = queue.run(loggedStep(log, 1, 0ms));

  expectFailure<StateError>(std::move(failing), "广播失败");
  EXPECT_EQ(expectValue(std::move(next)), 1);
  // Nothing is kept for a flush under this policy.
  EXPECT_FALSE(waitForOutcome(queue.flush()).error);
}

TEST(SerialQueueTest, KeepUntilFlushReportsTheLatestFailureOnceToTheNextFlush) {
  SerialQueue queue(SerialQueue::FailurePolicy::keepUntilFlush);
  QStringList log;

  auto before = queue.run(loggedStep(log, 1, 5ms));
  auto earlyFlush = queue.flush();  // queued before any failure
  auto first = queue.run(failingStep("偏好保存失败"));
  auto second = queue.run(failingStep("偏好删除失败"));
  auto after = queue.run(loggedStep(log, 2, 0ms));

  expectValue(std::move(earlyFlush));
  expectFailure<StateError>(std::move(first), "偏好保存失败");
  expectFailure<StateError>(std::move(second), "偏好删除失败");
  EXPECT_EQ(expectValue(std::move(after)), 2);
  EXPECT_EQ(expectValue(std::move(before)), 1);

  expectFailure<StateError>(queue.flush(), "偏好删除失败");
  expectValue(queue.flush());
}

TEST(SerialQueueTest, QueuedOperationsOutliveTheQueue) {
  QStringList log;
  Completion<void> gate;
  auto queue = std::make_unique<SerialQueue>();
  auto blocked = queue->run([&]() -> QCoro::Task<void> { co_await gate; });
  auto pending = queue->run(loggedStep(log, 1, 0ms));
  queue.reset();

  gate.complete();
  expectValue(std::move(blocked));
  EXPECT_EQ(expectValue(std::move(pending)), 1);
}

TEST(SerialQueueTest, ManyOperationsThatEndAtOnceDoNotDeepenTheStack) {
  SerialQueue queue;
  Completion<void> gate;
  auto blocked = queue.run([&]() -> QCoro::Task<void> { co_await gate; });
  constexpr int kCount = 50000;
  int ran = 0;
  for (int i = 0; i < kCount; ++i) {
    queue.run([&ran]() -> QCoro::Task<void> {
      ++ran;
      co_return;
    });
  }
  gate.complete();
  QCoro::waitFor(queue.whenIdle());
  EXPECT_EQ(ran, kCount);
}

}  // namespace
}  // namespace vorn::platform
