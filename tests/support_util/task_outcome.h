#pragma once

#include <qcoro/qcorotask.h>

#include <exception>
#include <optional>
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

}  // namespace vorn::testing
