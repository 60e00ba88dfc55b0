#pragma once

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>

#include "platform/async/alive_token.h"

namespace vorn::platform {

// Awaits a step that its caller goes on from whatever happens. A failure of
// the step is handed to `note` (a log line, a debug print) and goes no
// further; an owner that has gone by then notes nothing, so `note` may use it.
// Gives whether the step ended well.
//
//   QCoro::Task<bool> showing = noteFailureOf(windows.show(), alive, logShowFailure);
//   co_await std::move(showing);
//
// (The task is bound first: a lambda or std::function built inside a co_await
// expression is destroyed at the wrong address.)
inline QCoro::Task<bool> noteFailureOf(QCoro::Task<void> step, AliveToken alive,
                                       std::function<void(std::exception_ptr)> note) {
  std::exception_ptr failure;
  try {
    co_await step;
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) co_return true;
  if (alive.alive() && note) note(failure);
  co_return false;
}

}  // namespace vorn::platform
