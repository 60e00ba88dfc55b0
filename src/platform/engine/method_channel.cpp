#include "platform/engine/method_channel.h"

#include <QMetaObject>
#include <algorithm>

#include "platform/core/errors.h"
#include "platform/engine/engine.h"
#include "platform/engine/pending_reply.h"
#include "platform/engine/standard_codec.h"

namespace vorn::platform {

MethodChannel::MethodChannel(const QString& name, Engine* engine) : QObject(engine) {
  setObjectName(name);
}

MethodChannel::~MethodChannel() {
  for (const auto& call : pending_) {
    if (const auto reply = call.reply.lock()) {
      reply->failWith(StateError("channel " + name().toStdString() + " closed before answering \"" +
                                 call.method + "\""));
    }
  }
}

QCoro::Task<vorn::Json> MethodChannel::invokeApp(std::string method,
                                                             vorn::Json arguments) {
  return invoke(&MethodChannel::appHandler_, std::move(method), std::move(arguments));
}

QCoro::Task<vorn::Json> MethodChannel::invokeHost(std::string method,
                                                              vorn::Json arguments) {
  return invoke(&MethodChannel::hostHandler_, std::move(method), std::move(arguments));
}

QCoro::Task<vorn::Json> MethodChannel::invoke(MethodCallHandler MethodChannel::*handler,
                                                          std::string method,
                                                          vorn::Json arguments) {
  requireStandardCodecValue(arguments, "the arguments of \"" + method + "\"");
  auto reply = PendingReply::create();
  std::erase_if(pending_, [](const PendingCall& call) {
    const auto reply = call.reply.lock();
    return !reply || reply->isDone();
  });
  pending_.push_back({method, reply});

  MethodCall call{std::move(method), std::move(arguments)};
  QMetaObject::invokeMethod(
      this,
      [this, handler, reply, call = std::move(call)]() mutable {
        const MethodCallHandler serving = this->*handler;
        if (!serving) {
          reply->failWith(NotImplementedError("channel " + name().toStdString() +
                                              " has no handler for \"" + call.method + "\""));
          return;
        }
        serveCall(serving, std::move(call), reply);
      },
      Qt::QueuedConnection);
  // `this` may be gone once the reply arrives; nothing below touches it.
  co_return co_await reply->wait();
}

}  // namespace vorn::platform
