#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <chrono>

#include "platform/async/completion.h"
#include "platform/async/delay.h"
#include "platform/async/fire_and_forget.h"
#include "platform/async/generation.h"
#include "platform/async/lifetime_guard.h"
#include "platform/async/noted_step.h"
#include "platform/core/errors.h"
#include "support/task_outcome.h"

namespace vorn::platform {
namespace {

using namespace std::chrono_literals;

TEST(GenerationTest, OnlyTheNewestTokenIsCurrent) {
  Generation generation;
  const auto first = generation.next();
  EXPECT_TRUE(generation.isCurrent(first));
  const auto second = generation.next();
  EXPECT_FALSE(generation.isCurrent(first));
  EXPECT_TRUE(generation.isCurrent(second));
}

TEST(CompletionTest, EveryWaiterGetsItsOwnCopyAndOnlyTheFirstOutcomeCounts) {
  Completion<QString> reply;
  const auto read = [](Completion<QString> source) -> QCoro::Task<QString> {
    co_return co_await source;
  };
  auto first = read(reply);
  auto second = read(reply);
  EXPECT_TRUE(reply.complete(QStringLiteral("value")));
  EXPECT_FALSE(reply.fail(std::make_exception_ptr(StateError("late"))));
  EXPECT_EQ(testing::expectValue(std::move(first)), "value");
  EXPECT_EQ(testing::expectValue(std::move(second)), "value");
  EXPECT_EQ(testing::expectValue(read(reply)), "value");
}

TEST(FireAndForgetTest, TheFailureGoesToTheHandlerOrTheLogNeverToTheCaller) {
  Completion<void> gate;
  std::exception_ptr handled;
  const auto failLater = [&]() -> QCoro::Task<int> {
    co_await gate;
    throw StateError("后台任务失败");
  };
  fireAndForget(failLater(), QStringLiteral("test job"),
                [&](std::exception_ptr error) { handled = error; });
  fireAndForget(failLater(), QStringLiteral("logged job"));
  EXPECT_FALSE(handled);
  gate.complete();
  ASSERT_TRUE(handled);
  EXPECT_EQ(errorText(handled), QStringLiteral("后台任务失败"));
}

TEST(NoteFailureOfTest, TheFailureIsNotedOnlyWhileTheOwnerLivesAndNeverThrown) {
  const auto step = [](Completion<void> gate, bool fails) -> QCoro::Task<void> {
    co_await gate;
    if (fails) throw StateError("步骤失败");
  };
  struct Case {
    bool fails;
    bool ownerEndsFirst;
    bool expectedResult;
    bool expectedNote;
  };
  for (const Case& c : {Case{false, false, true, false}, Case{true, false, false, true},
                        Case{true, true, false, false}}) {
    LifetimeGuard owner;
    Completion<void> gate;
    std::exception_ptr noted;
    auto waiting = noteFailureOf(step(gate, c.fails), owner.token(),
                                 [&](std::exception_ptr error) { noted = error; });
    if (c.ownerEndsFirst) owner.end();
    gate.complete();
    EXPECT_EQ(testing::expectValue(std::move(waiting)), c.expectedResult);
    EXPECT_EQ(static_cast<bool>(noted), c.expectedNote);
    if (noted) {
      EXPECT_EQ(errorText(noted), QStringLiteral("步骤失败"));
    }
  }
}

TEST(DelayTest, ResumesAfterTheDuration) {
  QElapsedTimer clock;
  clock.start();
  QCoro::waitFor(delay(25ms));
  EXPECT_GE(clock.elapsed(), 25);
}

}  // namespace
}  // namespace vorn::platform
