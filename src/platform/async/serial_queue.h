#pragma once

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "platform/async/captured_outcome.h"
#include "platform/async/completion.h"
#include "platform/async/task_traits.h"

namespace vorn::platform {

namespace detail {
struct SerialQueueState;
}  // namespace detail

// Operations that run one after another in the order they were queued. Each
// starts when the one before it has ended, whatever that one's outcome, and
// its caller gets its own value or failure.
//
// An operation runs even when its caller never awaits the task run() gives
// back, and queued operations still run when the queue object is destroyed:
// nothing cancels a queued operation.
//
// Use on one thread (the owner's event loop). An operation must not wait for
// a later operation of its own queue (that would wait forever).
class SerialQueue {
 public:
  enum class FailurePolicy {
    // A failure goes to its caller only.
    toCallerOnly,
    // A failure goes to its caller and is also kept (the latest one replacing
    // an earlier one) until the next flush() reports it.
    keepUntilFlush,
  };

  explicit SerialQueue(FailurePolicy policy = FailurePolicy::toCallerOnly);
  ~SerialQueue();

  SerialQueue(const SerialQueue&) = delete;
  SerialQueue& operator=(const SerialQueue&) = delete;

  template <class T>
  QCoro::Task<T> run(std::function<QCoro::Task<T>()> operation) {
    Completion<T> outcome;
    enqueue([operation = std::move(operation), outcome](FailureRecorder record) mutable {
      return runQueued<T>(std::move(operation), outcome, std::move(record));
    });
    // The queue may be gone when the wait ends; only the local handle is used.
    co_return co_await outcome;
  }

  template <class Operation>
  QCoro::Task<detail::OperationValue<Operation>> run(Operation operation) {
    using T = detail::OperationValue<Operation>;
    return run<T>(std::function<QCoro::Task<T>()>(std::move(operation)));
  }

  // Waits for every operation queued before it. With keepUntilFlush it then
  // fails with the failure kept since the last flush (rethrown as it was
  // thrown) and clears it, so a flush after that completes.
  QCoro::Task<void> flush();

  // Waits until no operation is queued or running (including ones queued
  // while waiting).
  QCoro::Task<void> whenIdle();

  bool isIdle() const;

 private:
  using FailureRecorder = std::function<void(std::exception_ptr)>;
  using Job = std::function<QCoro::Task<void>(FailureRecorder)>;

  void enqueue(Job job);

  // Runs one operation and hands its outcome to the caller; never throws.
  template <class T>
  static QCoro::Task<void> runQueued(std::function<QCoro::Task<T>()> operation,
                                     Completion<T> outcome, FailureRecorder record) {
    CapturedOutcome<T> captured = co_await captureOutcome(operation);
    if (captured.error) record(captured.error);
    captured.settle(outcome);
  }

  std::shared_ptr<detail::SerialQueueState> state_;
};

}  // namespace vorn::platform
