#pragma once

#include <qcoro/qcorotask.h>

#include <QString>
#include <QTimer>
#include <chrono>
#include <exception>
#include <memory>
#include <type_traits>
#include <utility>

#include "platform/async/completion.h"
#include "platform/core/errors.h"

namespace vorn::platform {

namespace detail {

// Awaits the work and offers its outcome; an outcome that arrives after the
// time limit was reached finds the completion set and is dropped.
template <class T>
QCoro::Task<void> settleWith(QCoro::Task<T> work, Completion<T> outcome) {
  try {
    if constexpr (std::is_void_v<T>) {
      co_await work;
      outcome.complete();
    } else {
      outcome.complete(co_await work);
    }
  } catch (...) {
    outcome.fail(std::current_exception());
  }
}

struct DeleteLater {
  void operator()(QTimer* timer) const {
    timer->stop();
    timer->deleteLater();
  }
};

}  // namespace detail

// Waits for the work at most `limit`; at the limit the wait fails with
// TimeoutError(message). The work is not cancelled: it goes on to its end in
// the background and its late value or late failure is dropped.
template <class T>
QCoro::Task<T> withTimeout(QCoro::Task<T> work, std::chrono::milliseconds limit, QString message) {
  Completion<T> outcome;
  // The timer is deleted later rather than here: the wait may end inside its
  // own timeout signal.
  std::unique_ptr<QTimer, detail::DeleteLater> timer(new QTimer);
  timer->setSingleShot(true);
  timer->setTimerType(Qt::PreciseTimer);
  QObject::connect(timer.get(), &QTimer::timeout, [outcome, message]() mutable {
    outcome.fail(std::make_exception_ptr(TimeoutError(message)));
  });
  timer->start(limit);
  // Dropped on purpose: the settling frame keeps the work alive until it ends.
  detail::settleWith<T>(std::move(work), outcome);
  co_return co_await outcome;
}

}  // namespace vorn::platform
