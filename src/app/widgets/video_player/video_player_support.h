#pragma once

#include <QString>

#include "platform/async/completion.h"

// Small pieces shared by the player component's source files.
namespace vorn::video_player_support {

// A completion that has already ended: for operations with nothing to wait for.
inline platform::Completion<void> finishedCompletion() {
  platform::Completion<void> done;
  done.complete();
  return done;
}

// A flag as its log field text.
inline QString flagText(bool value) {
  return value ? QStringLiteral("true") : QStringLiteral("false");
}

}  // namespace vorn::video_player_support
