#include "platform/async/alive_token.h"

namespace vorn::platform {

AliveToken::AliveToken(const QObject* owner) : object_(owner), tracksObject_(true) {}

bool AliveToken::alive() const { return tracksObject_ ? !object_.isNull() : !life_.expired(); }

}  // namespace vorn::platform
