#pragma once

#include <QCoro/QCoroTask>
#include <coroutine>
#include <exception>
#include <memory>
#include "platform/core/json.h"
#include <optional>
#include <string>

#include "platform/engine/standard_codec.h"

namespace vorn::platform {

// The reply to one method call that is carried between two parties on the
// event loop. The first outcome wins (result, failure of the handler, the
// peer going away, the time limit); later ones are dropped. The waiting
// coroutine is always resumed from the event loop, never inside the stack of
// whoever completed the reply.
class PendingReply {
 public:
  static std::shared_ptr<PendingReply> create() { return std::make_shared<PendingReply>(); }

  bool isDone() const { return done_; }

  void succeed(vorn::Json value);
  void fail(std::exception_ptr error);

  template <typename Failure>
  void failWith(const Failure& failure) {
    fail(std::make_exception_ptr(failure));
  }

  // co_await reply->wait() gives the result or throws the failure.
  auto wait() { return Awaiter{this}; }

 private:
  struct Awaiter {
    PendingReply* reply;
    bool await_ready() const noexcept { return reply->done_; }
    void await_suspend(std::coroutine_handle<> waiter) noexcept { reply->waiter_ = waiter; }
    vorn::Json await_resume();
  };

  void finish();

  bool done_ = false;
  vorn::Json value_;
  std::exception_ptr error_;
  std::coroutine_handle<> waiter_;
};

// A fresh exception of the same platform kind (StateError, TimeoutError,
// MethodCallError with its code, …) and the same message as `failure`; any
// other exception becomes an Error with its what(). So a failure reaches the
// caller with its kind and text while no exception object is shared.
std::exception_ptr copyFailure(const std::exception_ptr& failure);

// Runs `handler` on `call` and completes `reply` with its result (which must
// be a standard codec value) or with a copy of its failure. The handler and
// the call are kept in this coroutine's frame for the length of the call.
template <typename Handler, typename Call>
QCoro::Task<> serveCall(Handler handler, Call call, std::shared_ptr<PendingReply> reply) {
  // A handler may fail before it returns its task (a plain function that
  // throws); that failure is taken here, outside any co_await.
  std::optional<QCoro::Task<vorn::Json>> running;
  try {
    running.emplace(handler(call));
  } catch (...) {
    reply->fail(copyFailure(std::current_exception()));
  }
  if (!running) co_return;
  try {
    auto result = co_await *running;
    requireStandardCodecValue(result, "the result of \"" + call.method + "\"");
    reply->succeed(std::move(result));
  } catch (...) {
    reply->fail(copyFailure(std::current_exception()));
  }
}

}  // namespace vorn::platform
