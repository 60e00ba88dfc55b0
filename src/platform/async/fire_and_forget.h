#pragma once

#include <qcoro/qcorotask.h>

#include <QString>
#include <exception>
#include <functional>
#include <utility>

namespace vorn::platform {

// Receives the failure of a task nobody waits for.
using DetachedErrorHandler = std::function<void(std::exception_ptr error)>;

namespace detail {

// Writes the failure of a detached task to the warning log ("vorn.async").
void logDetachedFailure(const QString& label, std::exception_ptr error);

template <class T>
QCoro::Task<void> runDetached(QCoro::Task<T> task, QString label, DetachedErrorHandler onError) {
  std::exception_ptr error;
  try {
    co_await task;
  } catch (...) {
    error = std::current_exception();
  }
  if (!error) co_return;
  if (!onError) {
    logDetachedFailure(label, error);
    co_return;
  }
  try {
    onError(error);
  } catch (...) {
    logDetachedFailure(label, std::current_exception());
  }
}

}  // namespace detail

// Lets a started task run to its end without anyone awaiting it. Its result is
// dropped; its failure goes to onError, or to the warning log (with the label)
// when there is no handler. Nothing is ever thrown to the caller.
//
// A QCoro task starts eagerly and its frame outlives a dropped Task object, so
// this only adds the failure handling; the work itself is never cancelled.
template <class T>
void fireAndForget(QCoro::Task<T> task, QString label = {}, DetachedErrorHandler onError = {}) {
  // The returned task is dropped on purpose: its frame frees itself at the end.
  detail::runDetached<T>(std::move(task), std::move(label), std::move(onError));
}

}  // namespace vorn::platform
