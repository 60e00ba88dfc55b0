#include "platform/async/alive_token.h"

#include "platform/core/errors.h"

namespace vorn::platform {

AliveToken::AliveToken(const QObject* owner) : object_(owner), tracksObject_(true) {}

bool AliveToken::alive() const { return tracksObject_ ? !object_.isNull() : !life_.expired(); }

void requireAlive(const AliveToken& alive, const char* gone) {
  if (!alive) throw StateError(gone);
}

}  // namespace vorn::platform
