#pragma once

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

#include <QFuture>
#include <QtConcurrent/QtConcurrentRun>
#include <exception>
#include <type_traits>
#include <utility>
#include <variant>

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

}  // namespace vorn::platform
