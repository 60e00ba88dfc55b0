// Built natively and, with the Windows host, under Wine.
#include "host/core/boss_hot_key.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "host/core/fake_hot_key_registrar.h"
#include "platform/core/json.h"

namespace vorn::host {
namespace {

using Strings = std::vector<std::string>;

Json bossHotKeyFields(Json modifiers, Json virtualKey) {
  Json arguments = Json::object();
  arguments["modifiers"] = std::move(modifiers);
  arguments["virtualKey"] = std::move(virtualKey);
  return arguments;
}

struct OpenedBossHotKey {
  OpenedBossHotKey() {
    bossKey.registerDefault();
    registrar.takeCalls();
  }
  FakeHotKeyRegistrar registrar;
  BossHotKey bossKey{registrar};
};

void expectRefusal(const HotKeyCallReply& reply, const std::string& code,
                   const std::string& message) {
  EXPECT_EQ(reply.kind, HotKeyCallReply::Kind::error);
  EXPECT_EQ(reply.code, code);
  EXPECT_EQ(reply.message, message);
}

void expectTrue(const HotKeyCallReply& reply) {
  EXPECT_EQ(reply.kind, HotKeyCallReply::Kind::success);
  EXPECT_TRUE(reply.hasValue);
  EXPECT_TRUE(reply.value);
}

TEST(BossHotKey, OpensWithAltQAndKeepsTheFieldsWhenAltQIsTaken) {
  for (const bool taken : {false, true}) {
    FakeHotKeyRegistrar registrar;
    if (taken) registrar.taken.insert({1, 0x51});
    BossHotKey bossKey(registrar);
    EXPECT_EQ(bossKey.modifiers(), 0);
    EXPECT_FALSE(bossKey.registered());
    bossKey.registerDefault();
    EXPECT_EQ(registrar.calls, Strings{"register 0x4001 0x51"});
    EXPECT_EQ(bossKey.modifiers(), 1);
    EXPECT_EQ(bossKey.virtualKey(), 0x51);
    EXPECT_EQ(bossKey.registered(), !taken);
  }
}

TEST(BossHotKey, NeverAsksTheSystemForAShortcutWithAZeroValue) {
  OpenedBossHotKey opened;
  opened.bossKey.UnregisterBossHotKey();
  opened.registrar.takeCalls();
  // Alt+Q was not registered, so the refusal of modifiers 0 restores nothing.
  expectRefusal(opened.bossKey.HandleHotkeyCall("setHotkey", bossHotKeyFields(0, 81)),
                "registration_failed", "The hotkey is already in use.");
  EXPECT_TRUE(opened.registrar.calls.empty());
  EXPECT_FALSE(opened.bossKey.registered());
}

TEST(BossHotKey, SetHotkeyReplacesRestoresOrGivesUp) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> taken;
    int modifiers;
    int virtualKey;
    bool accepted;
    Strings calls;
    int modifiersAfter;
    int virtualKeyAfter;
    bool registeredAfter;
  };
  const std::vector<Case> cases = {
      {"Ctrl+Alt+K replaces Alt+Q", {}, 3, 0x4B, true,
       {"unregister", "register 0x4003 0x4b"}, 3, 0x4B, true},
      {"the same key again", {}, 1, 0x51, true, {"unregister", "register 0x4001 0x51"}, 1, 0x51,
       true},
      {"a key held elsewhere restores Alt+Q", {{3, 0x4B}}, 3, 0x4B, false,
       {"unregister", "register 0x4003 0x4b", "register 0x4001 0x51"}, 1, 0x51, true},
      {"modifiers 0 restore Alt+Q without asking", {}, 0, 81, false,
       {"unregister", "register 0x4001 0x51"}, 1, 0x51, true},
      {"a refused restore leaves no key", {{3, 0x4B}, {1, 0x51}}, 3, 0x4B, false,
       {"unregister", "register 0x4003 0x4b", "register 0x4001 0x51"}, 1, 0x51, false},
      {"other modifier bits pass unchanged", {}, 0x10 | 2, 0x20, true,
       {"unregister", "register 0x4012 0x20"}, 0x12, 0x20, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenedBossHotKey opened;
    for (const auto& key : c.taken) opened.registrar.taken.insert(key);
    const HotKeyCallReply reply =
        opened.bossKey.HandleHotkeyCall("setHotkey", bossHotKeyFields(c.modifiers, c.virtualKey));
    if (c.accepted) {
      expectTrue(reply);
    } else {
      expectRefusal(reply, "registration_failed", "The hotkey is already in use.");
    }
    EXPECT_EQ(opened.registrar.calls, c.calls);
    EXPECT_EQ(opened.bossKey.modifiers(), c.modifiersAfter);
    EXPECT_EQ(opened.bossKey.virtualKey(), c.virtualKeyAfter);
    EXPECT_EQ(opened.bossKey.registered(), c.registeredAfter);
  }
}

TEST(BossHotKey, MalformedCallsChangeNothing) {
  Json onlyModifiers = Json::object();
  onlyModifiers["modifiers"] = 1;
  Json textKeyed = Json::object();
  textKeyed["Modifiers"] = 1;
  textKeyed["virtualKey"] = 81;
  struct Case {
    const char* name;
    Json arguments;
    const char* message;
  };
  const char* kArguments = "Hotkey arguments are invalid.";
  const char* kFields = "Hotkey fields are missing.";
  const char* kValues = "Hotkey values are invalid.";
  const std::vector<Case> cases = {
      {"no arguments", Json(), kArguments},
      {"a list", Json::array({1, 81}), kArguments},
      {"a number", Json(3), kArguments},
      {"only modifiers", onlyModifiers, kFields},
      {"a differently written key", textKeyed, kFields},
      {"virtualKey 0", bossHotKeyFields(1, 0), kValues},
      {"virtualKey 256", bossHotKeyFields(1, 256), kValues},
      {"modifiers -1", bossHotKeyFields(-1, 81), kValues},
      {"a real", bossHotKeyFields(1, 81.0), kValues},
      {"a text", bossHotKeyFields(1, "81"), kValues},
      {"a boolean", bossHotKeyFields(true, 81), kValues},
      {"null", bossHotKeyFields(nullptr, 81), kValues},
      {"beyond 32 bits", bossHotKeyFields(std::int64_t{2147483648}, 81), kValues},
      {"a stored 64-bit value", bossHotKeyFields(1, std::uint64_t{4294967377}), kValues},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenedBossHotKey opened;
    expectRefusal(opened.bossKey.HandleHotkeyCall("setHotkey", c.arguments), "invalid_arguments",
                  c.message);
    EXPECT_TRUE(opened.registrar.calls.empty());
    EXPECT_TRUE(opened.bossKey.registered());
    EXPECT_EQ(opened.bossKey.modifiers(), 1);
  }
}

TEST(BossHotKey, AcceptsThe32BitEdgesOfTheCodec) {
  OpenedBossHotKey opened;
  expectTrue(opened.bossKey.HandleHotkeyCall(
      "setHotkey", bossHotKeyFields(std::uint64_t{2147483647}, std::uint64_t{255})));
  EXPECT_EQ(opened.bossKey.modifiers(), 2147483647);
  EXPECT_EQ(opened.bossKey.virtualKey(), 255);
}

TEST(BossHotKey, ClearHotkeyKeepsTheValuesAndAnswersWithoutAValue) {
  OpenedBossHotKey opened;
  const HotKeyCallReply cleared = opened.bossKey.HandleHotkeyCall("clearHotkey", Json::array());
  EXPECT_EQ(cleared.kind, HotKeyCallReply::Kind::success);
  EXPECT_FALSE(cleared.hasValue);
  EXPECT_EQ(opened.registrar.takeCalls(), Strings{"unregister"});
  EXPECT_EQ(opened.bossKey.modifiers(), 1);
  EXPECT_EQ(opened.bossKey.virtualKey(), 0x51);
  // Nothing registered: a second clear and a refused key leave none.
  opened.bossKey.HandleHotkeyCall("clearHotkey", Json());
  opened.registrar.taken.insert({3, 0x4B});
  expectRefusal(opened.bossKey.HandleHotkeyCall("setHotkey", bossHotKeyFields(3, 0x4B)),
                "registration_failed", "The hotkey is already in use.");
  EXPECT_EQ(opened.registrar.calls, Strings{"register 0x4003 0x4b"});
  EXPECT_FALSE(opened.bossKey.registered());
  EXPECT_EQ(opened.bossKey.modifiers(), 1);
}

TEST(BossHotKey, OtherMethodsAreNotImplemented) {
  OpenedBossHotKey opened;
  for (const char* method : {"hotkeyPressed", "", "SetHotkey"}) {
    EXPECT_EQ(opened.bossKey.HandleHotkeyCall(method, bossHotKeyFields(3, 0x4B)).kind,
              HotKeyCallReply::Kind::notImplemented);
  }
  EXPECT_TRUE(opened.registrar.calls.empty());
}

}  // namespace
}  // namespace vorn::host
