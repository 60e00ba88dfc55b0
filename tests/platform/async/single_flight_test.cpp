#include "platform/async/single_flight.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/async/completion.h"
#include "platform/core/errors.h"
#include "support/task_outcome.h"

namespace vorn::platform {
namespace {

using testing::expectFailure;
using testing::expectValue;

TEST(SingleFlightTest, JoinersShareOneRunAndEachGetsTheValue) {
  SingleFlight<QString> flight;
  Completion<QString> reply;
  int starts = 0;
  const auto start = [&]() -> QCoro::Task<QString> {
    ++starts;
    co_return co_await reply;
  };

  auto first = flight.run(start);
  auto second = flight.run(start);
  EXPECT_TRUE(flight.isRunning());
  reply.complete(QStringLiteral("配置已加载"));

  EXPECT_EQ(expectValue(std::move(first)), QStringLiteral("配置已加载"));
  EXPECT_EQ(expectValue(std::move(second)), QStringLiteral("配置已加载"));
  EXPECT_EQ(starts, 1);
  EXPECT_FALSE(flight.isRunning());
}

TEST(SingleFlightTest, JoinersShareOneFailureAndTheNextCallStartsAfresh) {
  SingleFlight<int> flight;
  Completion<int> reply;
  int starts = 0;
  const auto start = [&]() -> QCoro::Task<int> {
    ++starts;
    co_return co_await reply;
  };

  auto first = flight.run(start);
  auto second = flight.run(start);
  reply.fail(std::make_exception_ptr(StateError("网络服务初始化失败: 超时")));
  expectFailure<StateError>(std::move(first), "网络服务初始化失败: 超时");
  expectFailure<StateError>(std::move(second), "网络服务初始化失败: 超时");
  EXPECT_EQ(starts, 1);
  EXPECT_FALSE(flight.isRunning());

  reply = Completion<int>();
  auto retry = flight.run(start);
  reply.complete(7);
  EXPECT_EQ(expectValue(std::move(retry)), 7);
  EXPECT_EQ(starts, 2);
}

TEST(SingleFlightTest, AnOldRunEndingAfterResetDoesNotForgetTheNewerOne) {
  SingleFlight<int> flight;
  Completion<int> oldReply;
  Completion<int> newReply;
  int newStarts = 0;

  auto old = flight.run([&]() -> QCoro::Task<int> { co_return co_await oldReply; });
  flight.reset();
  EXPECT_FALSE(flight.isRunning());
  const auto startNew = [&]() -> QCoro::Task<int> {
    ++newStarts;
    co_return co_await newReply;
  };
  auto fresh = flight.run(startNew);

  oldReply.complete(1);
  EXPECT_TRUE(flight.isRunning());
  auto joiner = flight.run(startNew);
  newReply.complete(2);

  EXPECT_EQ(expectValue(std::move(old)), 1);
  EXPECT_EQ(expectValue(std::move(fresh)), 2);
  EXPECT_EQ(expectValue(std::move(joiner)), 2);
  EXPECT_EQ(newStarts, 1);
  EXPECT_FALSE(flight.isRunning());
}

TEST(SingleFlightTest, VoidOperationsJoinAndAStartThatThrowsAtOnceFailsItsCaller) {
  SingleFlight<void> flight;
  Completion<void> done;
  int starts = 0;
  const auto start = [&]() -> QCoro::Task<void> {
    ++starts;
    co_await done;
  };

  auto first = flight.run(start);
  auto second = flight.run(start);
  done.complete();
  expectValue(std::move(first));
  expectValue(std::move(second));
  EXPECT_EQ(starts, 1);

  // Not a coroutine: throws before any task exists.
  auto refused = flight.run([]() -> QCoro::Task<void> { throw StateError("refused"); });
  expectFailure<StateError>(std::move(refused), "refused");
  EXPECT_FALSE(flight.isRunning());
}

TEST(SingleFlightTest, ARunOutlivesItsSingleFlight) {
  Completion<int> reply;
  auto flight = std::make_unique<SingleFlight<int>>();
  auto task = flight->run([&]() -> QCoro::Task<int> { co_return co_await reply; });
  flight.reset();
  reply.complete(5);
  EXPECT_EQ(expectValue(std::move(task)), 5);
}

}  // namespace
}  // namespace vorn::platform
