#pragma once

#include <qcoro/qcorotask.h>

#include <QPointer>
#include "platform/core/json.h"
#include <optional>

#include "platform/engine/method_channel.h"

namespace vorn {

class DesktopPreferences;

// The boss-key shortcut: registered as a global hot key by the host program
// through the channel "vorn/boss_key", and stored under "desktop_boss_key" as
// the JSON text of {"modifiers", "virtualKey", "label"}.
class BossKeyService {
 public:
  static constexpr const char* kChannelName = "vorn/boss_key";

  // The channel is the host's on the main window's engine; the player window has none.
  BossKeyService(DesktopPreferences& preferences, platform::MethodChannel* channel);

  // Asks the host to register the shortcut ("setHotkey" with {"modifiers",
  // "virtualKey"}) and waits for its answer. The values travel as given (a
  // stored 64-bit value is not narrowed: the host refuses it rather than
  // registering a key nobody chose). The host's refusal is raised unchanged
  // (a MethodCallError with its code and message); without the channel it
  // fails with NotImplementedError.
  QCoro::Task<void> configure(vorn::Json modifiers, vorn::Json virtualKey);
  // The stored shortcut as a map; nothing when absent, not JSON or not an
  // object. A stored value that is not a text is raised.
  QCoro::Task<std::optional<vorn::Json>> load();
  // Stores the shortcut map as JSON text.
  QCoro::Task<void> save(vorn::Json shortcut);

 private:
  DesktopPreferences& preferences_;
  QPointer<platform::MethodChannel> channel_;
};

}  // namespace vorn
