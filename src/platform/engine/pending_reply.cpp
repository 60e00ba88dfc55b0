#include "platform/engine/pending_reply.h"

#include <QCoreApplication>
#include <QMetaObject>

#include "platform/core/errors.h"
#include "platform/engine/method_call_error.h"

namespace vorn::platform {

void PendingReply::succeed(vorn::Json value) {
  if (done_) return;
  value_ = std::move(value);
  finish();
}

void PendingReply::fail(std::exception_ptr error) {
  if (done_) return;
  error_ = std::move(error);
  finish();
}

void PendingReply::finish() {
  done_ = true;
  const auto waiter = std::exchange(waiter_, nullptr);
  if (!waiter) return;
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [waiter] { waiter.resume(); }, Qt::QueuedConnection);
}

vorn::Json PendingReply::Awaiter::await_resume() {
  if (reply->error_) std::rethrow_exception(reply->error_);
  return std::move(reply->value_);
}

std::exception_ptr copyFailure(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const MethodCallError& e) {
    return std::make_exception_ptr(MethodCallError(e.code(), e.what()));
  } catch (const StateError& e) {
    return std::make_exception_ptr(StateError(e.what()));
  } catch (const InvalidArgumentError& e) {
    return std::make_exception_ptr(InvalidArgumentError(e.what()));
  } catch (const NotImplementedError& e) {
    return std::make_exception_ptr(NotImplementedError(e.what()));
  } catch (const FormatError& e) {
    return std::make_exception_ptr(FormatError(e.what()));
  } catch (const TimeoutError& e) {
    return std::make_exception_ptr(TimeoutError(e.what()));
  } catch (const std::exception& e) {
    return std::make_exception_ptr(Error(e.what()));
  } catch (...) {
    return std::make_exception_ptr(Error("unknown error"));
  }
}

}  // namespace vorn::platform
