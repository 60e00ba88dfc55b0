#pragma once

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

#include "platform/async/completion.h"

namespace vorn::platform {

// The value or the failure of one run of an operation, kept to be handed on.
template <class T>
struct CapturedOutcome {
  std::optional<typename Completion<T>::Value> value;
  std::exception_ptr error;

  void settle(Completion<T>& completion) {
    if (error) {
      completion.fail(error);
    } else {
      completion.complete(std::move(*value));
    }
  }
};

// Waits for `task`; never throws.
template <class T>
QCoro::Task<CapturedOutcome<T>> captureOutcome(QCoro::Task<T> task) {
  CapturedOutcome<T> outcome;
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

// Starts `operation` and waits for it; never throws. The operation is taken by
// reference: the caller keeps it alive until the returned task ends.
template <class T>
QCoro::Task<CapturedOutcome<T>> captureOutcome(const std::function<QCoro::Task<T>()>& operation) {
  std::optional<QCoro::Task<T>> task;
  try {
    task.emplace(operation());
  } catch (...) {
    CapturedOutcome<T> failed;
    failed.error = std::current_exception();
    co_return failed;
  }
  QCoro::Task<CapturedOutcome<T>> captured = captureOutcome(std::move(*task));
  co_return co_await captured;
}

}  // namespace vorn::platform
