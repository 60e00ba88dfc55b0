#include "host/core/boss_hot_key.h"

#include <cstdint>
#include <limits>
#include <optional>

#include "host/core/hot_key_registrar.h"
#include "platform/core/json.h"

namespace vorn::host {

namespace {

HotKeyCallReply bossHotKeyError(const char* code, const char* message) {
  HotKeyCallReply reply;
  reply.kind = HotKeyCallReply::Kind::error;
  reply.code = code;
  reply.message = message;
  return reply;
}

HotKeyCallReply invalidHotKeyArguments(const char* message) {
  return bossHotKeyError("invalid_arguments", message);
}

// A 32-bit integer of the codec: a JSON integer (signed or unsigned) within
// int32. Reals, texts, booleans and wider integers are not.
std::optional<int> bossHotKeyInt32(const vorn::Json& value) {
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
      return std::nullopt;
    }
    return static_cast<int>(number);
  }
  if (value.is_number_integer()) {
    const auto number = value.get<std::int64_t>();
    if (number < std::numeric_limits<std::int32_t>::min() ||
        number > std::numeric_limits<std::int32_t>::max()) {
      return std::nullopt;
    }
    return static_cast<int>(number);
  }
  return std::nullopt;
}

}  // namespace

BossHotKey::BossHotKey(HotKeyRegistrar& registrar) : registrar_(registrar) {}

void BossHotKey::registerDefault() {
  modifiers_ = kDefaultBossModifiers;
  virtualKey_ = kDefaultBossVirtualKey;
  RegisterBossHotKey();
}

void BossHotKey::RegisterBossHotKey() {
  if (modifiers_ == 0 || virtualKey_ == 0) {
    registered_ = false;
    return;
  }
  registered_ = registrar_.registerHotKey(modifiers_ | kModNoRepeat, virtualKey_);
}

void BossHotKey::UnregisterBossHotKey() {
  if (!registered_) return;
  registrar_.unregisterHotKey();
  registered_ = false;
}

HotKeyCallReply BossHotKey::HandleHotkeyCall(const std::string& method,
                                             const vorn::Json& arguments) {
  if (method == "setHotkey") return setHotkey(arguments);
  if (method == "clearHotkey") {
    UnregisterBossHotKey();
    return HotKeyCallReply{};
  }
  HotKeyCallReply reply;
  reply.kind = HotKeyCallReply::Kind::notImplemented;
  return reply;
}

HotKeyCallReply BossHotKey::setHotkey(const vorn::Json& arguments) {
  // Every check comes before any change: a refused call leaves the current
  // hot key registered.
  if (!arguments.is_object()) return invalidHotKeyArguments("Hotkey arguments are invalid.");
  const auto modifiersField = arguments.find("modifiers");
  const auto virtualKeyField = arguments.find("virtualKey");
  if (modifiersField == arguments.end() || virtualKeyField == arguments.end()) {
    return invalidHotKeyArguments("Hotkey fields are missing.");
  }
  const std::optional<int> modifiers = bossHotKeyInt32(*modifiersField);
  const std::optional<int> virtualKey = bossHotKeyInt32(*virtualKeyField);
  if (!modifiers || !virtualKey || *modifiers < 0 || *virtualKey < 1 || *virtualKey > 255) {
    return invalidHotKeyArguments("Hotkey values are invalid.");
  }

  const int oldModifiers = modifiers_;
  const int oldVirtualKey = virtualKey_;
  const bool wasRegistered = registered_;
  UnregisterBossHotKey();
  modifiers_ = *modifiers;
  virtualKey_ = *virtualKey;
  RegisterBossHotKey();
  if (registered_) {
    HotKeyCallReply reply;
    reply.hasValue = true;
    reply.value = true;
    return reply;
  }
  modifiers_ = oldModifiers;
  virtualKey_ = oldVirtualKey;
  registered_ = false;
  if (wasRegistered) RegisterBossHotKey();
  return bossHotKeyError("registration_failed", "The hotkey is already in use.");
}

}  // namespace vorn::host
