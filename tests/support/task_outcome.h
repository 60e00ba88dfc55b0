#pragma once

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace vorn::testing {

// What a task ended with. QCoro 0.8's waitFor never returns for a task that
// fails, so tests wait for this instead.
template <class T>
struct TaskOutcome {
  std::optional<std::conditional_t<std::is_void_v<T>, std::monostate, T>> value;
  std::exception_ptr error;
};

template <class T>
QCoro::Task<TaskOutcome<T>> captureOutcome(QCoro::Task<T> task) {
  TaskOutcome<T> outcome;
  try {
    if constexpr (std::is_void_v<T>) {
      co_await task;
      outcome.value.emplace();
    } else {
      outcome.value.emplace(co_await task);
    }
  } catch (...) {
    outcome.error = std::current_exception();
  }
  co_return outcome;
}

template <class T>
TaskOutcome<T> waitForOutcome(QCoro::Task<T> task) {
  return QCoro::waitFor(captureOutcome<T>(std::move(task)));
}

// Expects the task to fail with an exception of type E whose what() is `message`.
template <class E, class T>
void expectFailure(QCoro::Task<T> task, const std::string& message) {
  const auto outcome = waitForOutcome<T>(std::move(task));
  ASSERT_TRUE(outcome.error) << "expected the failure \"" << message << "\"";
  try {
    std::rethrow_exception(outcome.error);
  } catch (const E& error) {
    EXPECT_EQ(error.what(), message);
  } catch (const std::exception& error) {
    ADD_FAILURE() << "failure of another kind: " << error.what();
  } catch (...) {
    ADD_FAILURE() << "failure of an unknown kind";
  }
}

// Expects the task to succeed and gives its value.
template <class T>
T expectValue(QCoro::Task<T> task) {
  auto outcome = waitForOutcome<T>(std::move(task));
  EXPECT_FALSE(outcome.error) << "unexpected failure";
  if constexpr (!std::is_void_v<T>) {
    if (!outcome.value) return T{};
    return std::move(*outcome.value);
  }
}

}  // namespace vorn::testing
