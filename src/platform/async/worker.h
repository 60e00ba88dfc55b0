#pragma once

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>
#include <chrono>
#include <exception>
#include <memory>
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
  // The outcome is handed over in a slot of its own rather than as the
  // future's result, which the awaiter would copy (a parsed reply can be a
  // large tree). The future's completion orders the worker's write before the
  // read here.
  auto slot = std::make_shared<std::optional<Outcome>>();
  QFuture<void> future = QtConcurrent::run([function = std::move(function), slot]() mutable {
    try {
      if constexpr (std::is_void_v<R>) {
        function();
        slot->emplace(std::in_place_index<0>);
      } else {
        slot->emplace(std::in_place_index<0>, function());
      }
    } catch (...) {
      slot->emplace(std::in_place_index<1>, std::current_exception());
    }
  });
  co_await future;
  Outcome& outcome = **slot;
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
