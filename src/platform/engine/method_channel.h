#pragma once

#include "platform/platform_api.h"
#include <QObject>
#include <QString>
#include <memory>
#include "platform/core/json.h"
#include <string>
#include <vector>

#include "platform/engine/method_call.h"

namespace vorn::platform {

class Engine;
class PendingReply;

// A named channel between the host program and one window's application
// instance (for example "vorn/boss_key"). Either side installs a handler for
// the calls that the other side makes and invokes methods on the other side;
// arguments and replies are standard codec values, copied across.
//
// The host opens the channel on an engine; the engine owns it and releases it
// with itself. The application finds it with Engine::methodChannel(name).
//
// Calls are delivered through the event loop, never inside the caller's
// stack. A call fails
// - with NotImplementedError "channel <name> has no handler for "<method>""
//   when the other side has installed no handler;
// - with a copy of the handler's failure (same kind, same message, and for a
//   MethodCallError the same code) when the handler fails;
// - with StateError "channel <name> closed before answering "<method>"" when
//   the channel is released before the reply;
// - with InvalidArgumentError "the arguments of "<method>" cannot be carried
//   by the standard codec" (or "the result of …") for a binary value.
class VORN_PLATFORM_API MethodChannel : public QObject {
  Q_OBJECT

 public:
  MethodChannel(const QString& name, Engine* engine);
  ~MethodChannel() override;

  QString name() const { return objectName(); }

  // Serves the calls that the application makes (the host's side).
  void setHostHandler(MethodCallHandler handler) { hostHandler_ = std::move(handler); }
  // Serves the calls that the host makes (the application's side).
  void setAppHandler(MethodCallHandler handler) { appHandler_ = std::move(handler); }

  // The host calls a method of the application's side.
  QCoro::Task<vorn::Json> invokeApp(std::string method,
                                                vorn::Json arguments = nullptr);
  // The application calls a method of the host's side.
  QCoro::Task<vorn::Json> invokeHost(std::string method,
                                                 vorn::Json arguments = nullptr);

 private:
  QCoro::Task<vorn::Json> invoke(MethodCallHandler MethodChannel::*handler,
                                             std::string method, vorn::Json arguments);

  MethodCallHandler hostHandler_;
  MethodCallHandler appHandler_;
  struct PendingCall {
    std::string method;
    std::weak_ptr<PendingReply> reply;
  };
  std::vector<PendingCall> pending_;
};

}  // namespace vorn::platform
