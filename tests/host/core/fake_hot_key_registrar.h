#pragma once

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "host/core/hot_key_registrar.h"

namespace vorn::host {

// Records every call ("register 0x4001 0x51", "unregister") and refuses the
// shortcuts held by "another program" (given without the no-repeat bit).
class FakeHotKeyRegistrar final : public HotKeyRegistrar {
 public:
  bool registerHotKey(int modifiers, int virtualKey) override {
    calls.push_back("register " + hex(modifiers) + " " + hex(virtualKey));
    return !taken.contains({modifiers & ~0x4000, virtualKey});
  }
  void unregisterHotKey() override { calls.push_back("unregister"); }

  std::vector<std::string> takeCalls() { return std::exchange(calls, {}); }

  std::set<std::pair<int, int>> taken;
  std::vector<std::string> calls;

 private:
  static std::string hex(int value) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    auto bits = static_cast<unsigned>(value);
    do {
      text.insert(text.begin(), kDigits[bits % 16]);
      bits /= 16;
    } while (bits != 0);
    return "0x" + text;
  }
};

// Hands every call to a registrar that outlives it, so a test can keep
// reading the calls after the owner of this one has gone.
class ForwardingHotKeyRegistrar final : public HotKeyRegistrar {
 public:
  explicit ForwardingHotKeyRegistrar(HotKeyRegistrar& target) : target_(target) {}
  bool registerHotKey(int modifiers, int virtualKey) override {
    return target_.registerHotKey(modifiers, virtualKey);
  }
  void unregisterHotKey() override { target_.unregisterHotKey(); }

 private:
  HotKeyRegistrar& target_;
};

}  // namespace vorn::host
