#include "app/services/session/session_background_services.h"

#include <exception>

#include "app/utils/ignore_failure.h"
#include "platform/async/fire_and_forget.h"

namespace vorn {

namespace {

// The socket keeps trying on its own; a failure to start is no one's to handle.

}  // namespace

void SessionBackgroundServices::start() {
  if (socket_) {
    platform::fireAndForget(socket_->connect(), QStringLiteral("notification socket connect"),
                            &ignoreFailure);
  }
}

void SessionBackgroundServices::stop() {
  if (socket_) {
    platform::fireAndForget(socket_->disconnect(), QStringLiteral("notification socket disconnect"),
                            &ignoreFailure);
  }
}

}  // namespace vorn
