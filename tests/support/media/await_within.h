#pragma once

#include <qcoro/qcorotask.h>

#include <QTest>
#include <chrono>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

namespace vorn::testing {

using namespace std::chrono_literals;

namespace detail {

template <typename T>
struct Outcome {
  bool done = false;
  std::exception_ptr error;
  std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> value;
};

template <typename T>
QCoro::Task<void> collect(QCoro::Task<T> task, Outcome<T>* outcome) {
  try {
    if constexpr (std::is_void_v<T>) {
      co_await task;
      outcome->value = true;
    } else {
      outcome->value = co_await task;
    }
  } catch (...) {
    outcome->error = std::current_exception();
  }
  outcome->done = true;
}

}  // namespace detail

// Runs the event loop until `task` ends and returns its result (or throws its
// failure); throws std::runtime_error("timed out") after `limit`.
template <typename T>
T awaitWithin(QCoro::Task<T> task, std::chrono::milliseconds limit = 20s) {
  auto outcome = std::make_shared<detail::Outcome<T>>();
  // Keeps the outcome alive for a task that outlives a timed-out wait.
  auto collector = [](QCoro::Task<T> awaited,
                      std::shared_ptr<detail::Outcome<T>> kept) -> QCoro::Task<void> {
    co_await detail::collect(std::move(awaited), kept.get());
  };
  auto running = collector(std::move(task), outcome);
  if (!QTest::qWaitFor([&] { return outcome->done; }, static_cast<int>(limit.count()))) {
    throw std::runtime_error("timed out");
  }
  if (outcome->error) std::rethrow_exception(outcome->error);
  if constexpr (!std::is_void_v<T>) return std::move(*outcome->value);
}

// The what() of the failure `task` ends with, or "<no failure>".
template <typename T>
std::string failureOf(QCoro::Task<T> task, std::chrono::milliseconds limit = 20s) {
  try {
    awaitWithin(std::move(task), limit);
  } catch (const std::exception& error) {
    return error.what();
  }
  return "<no failure>";
}

}  // namespace vorn::testing
