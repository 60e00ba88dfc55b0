#include "host/common/boss_key_host.h"

#include <string>

#include "platform/async/fire_and_forget.h"
#include "platform/core/errors.h"
#include "platform/core/json.h"
#include "platform/engine/engine.h"
#include "platform/engine/method_call_error.h"
#include "platform/engine/method_channel.h"

namespace vorn::host {

namespace {

// The reply as the channel carries it: the value, or the failure raised.
vorn::Json bossKeyReplyValue(const HotKeyCallReply& reply, const std::string& method) {
  switch (reply.kind) {
    case HotKeyCallReply::Kind::success:
      return reply.hasValue ? vorn::Json(reply.value) : vorn::Json();
    case HotKeyCallReply::Kind::error:
      throw platform::MethodCallError(reply.code, reply.message);
    case HotKeyCallReply::Kind::notImplemented:
      break;
  }
  throw platform::NotImplementedError("channel vorn/boss_key has no handler for \"" + method +
                                      "\"");
}

}  // namespace

BossKeyHost::BossKeyHost(platform::Engine* engine, const HotKeyRegistrarFactory& createRegistrar)
    : QObject(engine) {
  registrar_ = createRegistrar([this] { reportPress(); });
  bossKey_ = std::make_unique<BossHotKey>(*registrar_);
  // A refusal (Alt+Q held elsewhere) is not reported: the application's
  // stored shortcut replaces it moments later.
  bossKey_->registerDefault();
}

BossKeyHost::~BossKeyHost() { bossKey_->UnregisterBossHotKey(); }

void BossKeyHost::serve(platform::MethodChannel* channel) {
  channel_ = channel;
  channel->setHostHandler(
      [self = QPointer<BossKeyHost>(this)](const platform::MethodCall& call) -> QCoro::Task<Json> {
        if (!self) throw platform::StateError("the boss key is released");
        co_return bossKeyReplyValue(self->bossKey_->HandleHotkeyCall(call.method, call.arguments),
                                    call.method);
      });
}

void BossKeyHost::reportPress() {
  if (!channel_) return;
  // Nobody waits for the answer; an application without a handler yet
  // misses the press.
  platform::fireAndForget(channel_->invokeApp("hotkeyPressed"), QString(),
                          [](std::exception_ptr) {});
}

}  // namespace vorn::host
