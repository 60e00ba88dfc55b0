#pragma once

#include <string>

#include "platform/core/json_fwd.h"

namespace vorn::host {

class HotKeyRegistrar;

// The identifier of the boss key in every RegisterHotKey, UnregisterHotKey and
// WM_HOTKEY.
inline constexpr int kBossHotKeyId = 0x2A17;
inline constexpr int kModAlt = 1;
inline constexpr int kModNoRepeat = 0x4000;
inline constexpr int kDefaultBossModifiers = kModAlt;
inline constexpr int kDefaultBossVirtualKey = 0x51;  // Q

// The answer to one call on the channel "vorn/boss_key".
struct HotKeyCallReply {
  enum class Kind { success, error, notImplemented };
  Kind kind = Kind::success;
  bool hasValue = false;  // success: true carries `value`, else no value
  bool value = false;
  std::string code;
  std::string message;
};

// The host's side of the boss key, without the channel and the operating
// system: the hot key's three fields, the calls "setHotkey" and "clearHotkey",
// and the registrar that talks to the system. Runs on one thread.
class BossHotKey {
 public:
  explicit BossHotKey(HotKeyRegistrar& registrar);
  BossHotKey(const BossHotKey&) = delete;
  BossHotKey& operator=(const BossHotKey&) = delete;

  // Alt+Q as the window opens; a refusal is not reported.
  void registerDefault();
  // Registers the stored shortcut when both its values are non-zero; the flag
  // takes the outcome. Never asks the registrar otherwise.
  void RegisterBossHotKey();
  // Releases the shortcut when it is registered.
  void UnregisterBossHotKey();
  // Serves one call of the application ("setHotkey", "clearHotkey").
  HotKeyCallReply HandleHotkeyCall(const std::string& method, const vorn::Json& arguments);

  int modifiers() const { return modifiers_; }
  int virtualKey() const { return virtualKey_; }
  bool registered() const { return registered_; }

 private:
  HotKeyCallReply setHotkey(const vorn::Json& arguments);

  HotKeyRegistrar& registrar_;
  int modifiers_ = 0;
  int virtualKey_ = 0;
  bool registered_ = false;
};

}  // namespace vorn::host
