#include "qt/qt_host_method_channel.h"

#include "platform/async/fire_and_forget.h"
#include "platform/core/errors.h"
#include "platform/engine/method_call_error.h"

namespace vorn::host {

namespace {

// The host's answer as the channel carries it: the value, or the failure
// raised on the application's side.
vorn::Json ReplyValue(const HotKeyCallReply& reply, const std::string& channel,
                      const std::string& method) {
  switch (reply.kind) {
    case HotKeyCallReply::Kind::success:
      return reply.hasValue ? vorn::Json(reply.value) : vorn::Json();
    case HotKeyCallReply::Kind::error:
      throw platform::MethodCallError(reply.code, reply.message);
    case HotKeyCallReply::Kind::notImplemented:
      break;
  }
  throw platform::NotImplementedError("channel " + channel + " has no handler for \"" + method +
                                      "\"");
}

}  // namespace

QtHostMethodChannel::~QtHostMethodChannel() {
  // The handler refers to the host's objects, which go with this channel.
  if (channel_) channel_->setHostHandler({});
}

void QtHostMethodChannel::SetMethodCallHandler(CallHandler handler) {
  if (!channel_) return;
  const std::string name = channel_->name().toStdString();
  channel_->setHostHandler(
      [handler = std::move(handler), name](const platform::MethodCall& call)
          -> QCoro::Task<vorn::Json> {
        co_return ReplyValue(handler(call.method, call.arguments), name, call.method);
      });
}

void QtHostMethodChannel::InvokeMethod(const std::string& method) {
  if (!channel_) return;
  // Nobody waits for the answer; an application without a handler misses it.
  platform::fireAndForget(channel_->invokeApp(method), QString(), [](std::exception_ptr) {});
}

}  // namespace vorn::host
