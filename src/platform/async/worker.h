#pragma once

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>
#include <chrono>
#include <exception>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

#include "platform/async/delay.h"

namespace vorn::platform {

// Runs a pure function on Qt's global thread pool and resumes the awaiting
// coroutine on its own thread with the function's value. An exception thrown
// by the function is rethrown to the awaiting coroutine as it was thrown (its
// type kept). The function must not touch objects of the calling thread.
template <class Function, class R = std::invoke_result_t<std::decay_t<Function>&>>
QCoro::Task<R> runOnWorker(Function function) {
  using Outcome =
      std::variant<std::conditional_t<std::is_void_v<R>, std::monostate, R>, std::exception_ptr>;
  QFuture<Outcome> future = QtConcurrent::run([function = std::move(function)]() mutable {
    try {
      if constexpr (std::is_void_v<R>) {
        function();
        return Outcome(std::in_place_index<0>);
      } else {
        return Outcome(std::in_place_index<0>, function());
      }
    } catch (...) {
      return Outcome(std::in_place_index<1>, std::current_exception());
    }
  });
  Outcome outcome = co_await future;
  if (outcome.index() == 1) std::rethrow_exception(std::get<1>(outcome));
  if constexpr (!std::is_void_v<R>) co_return std::get<0>(std::move(outcome));
}

// Runs a pure function on the calling thread, then resumes the awaiting
// coroutine from the event loop as runOnWorker() does, so that what the caller
// sees happen in between keeps its order: for work that costs less than the
// hop to another thread. An exception of the function is rethrown there too.
template <class Function, class R = std::invoke_result_t<std::decay_t<Function>&>>
QCoro::Task<R> runHere(Function function) {
  std::optional<std::conditional_t<std::is_void_v<R>, std::monostate, R>> value;
  std::exception_ptr failure;
  try {
    if constexpr (std::is_void_v<R>) {
      function();
      value.emplace();
    } else {
      value.emplace(function());
    }
  } catch (...) {
    failure = std::current_exception();
  }
  co_await delay(std::chrono::milliseconds(0));
  if (failure) std::rethrow_exception(failure);
  if constexpr (!std::is_void_v<R>) co_return std::move(*value);
}

// runOnWorker() when `onWorker`, else runHere().
template <class Function, class R = std::invoke_result_t<std::decay_t<Function>&>>
QCoro::Task<R> runHereOrOnWorker(bool onWorker, Function function) {
  if (onWorker) co_return co_await runOnWorker(std::move(function));
  co_return co_await runHere(std::move(function));
}

}  // namespace vorn::platform
