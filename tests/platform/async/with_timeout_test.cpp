#include "platform/async/with_timeout.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTimer>
#include <chrono>
#include <memory>

#include "platform/async/completion.h"
#include "platform/async/delay.h"
#include "platform/core/errors.h"
#include "support/task_outcome.h"

namespace vorn::platform {
namespace {

using namespace std::chrono_literals;
using testing::expectFailure;
using testing::expectValue;

// Work that ends when `gate` is set, with `value` or with FormatError("late failure").
QCoro::Task<int> gatedWork(Completion<void> gate, int value, bool fails,
                           std::shared_ptr<bool> ended) {
  co_await gate;
  *ended = true;
  if (fails) throw FormatError("late failure");
  co_return value;
}

TEST(WithTimeoutTest, TheWaitFailsAtTheLimitWhileTheWorkGoesOnAndItsLateOutcomeIsDropped) {
  for (const bool workFails : {false, true}) {
    SCOPED_TRACE(workFails ? "late failure" : "late value");
    Completion<void> gate;
    const auto ended = std::make_shared<bool>(false);
    QElapsedTimer clock;
    clock.start();

    expectFailure<TimeoutError>(
        withTimeout(gatedWork(gate, 42, workFails, ended), 20ms, QStringLiteral("请求超时")),
        "请求超时");
    EXPECT_GE(clock.elapsed(), 20);
    EXPECT_FALSE(*ended);

    // The work was kept alive and still ends; its outcome lands nowhere.
    gate.complete();
    EXPECT_TRUE(*ended);
  }
}

TEST(WithTimeoutTest, WorkThatEndsInTimeGivesItsValueOrItsFailure) {
  const auto ended = std::make_shared<bool>(false);
  const auto endSoon = [] {
    Completion<void> gate;
    QTimer::singleShot(5ms, [gate]() mutable { gate.complete(); });
    return gate;
  };
  EXPECT_EQ(expectValue(withTimeout(gatedWork(endSoon(), 42, false, ended), 500ms, "timeout")), 42);
  expectFailure<FormatError>(withTimeout(gatedWork(endSoon(), 0, true, ended), 500ms, "timeout"),
                             "late failure");

  Completion<void> finished;
  finished.complete();
  const auto alreadyDone = [&]() -> QCoro::Task<void> { co_await finished; };
  expectValue(withTimeout(alreadyDone(), 10ms, "timeout"));
  // The limit passes after the wait has ended: the stopped timer stays quiet.
  QCoro::waitFor(delay(30ms));
}

TEST(WithTimeoutTest, WorkThatNeverEndsTimesOutForEveryWaiter) {
  Completion<void> never;
  const auto hang = [&]() -> QCoro::Task<void> { co_await never; };
  expectFailure<TimeoutError>(withTimeout(hang(), 10ms, "one"), "one");
  expectFailure<TimeoutError>(withTimeout(hang(), 10ms, "two"), "two");
  // Ending the work after both waits gave up is still safe.
  never.complete();
}

}  // namespace
}  // namespace vorn::platform
