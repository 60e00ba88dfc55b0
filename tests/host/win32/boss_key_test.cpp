// The boss key of the main window: its channel and the global hot key, on
// Wine's null display with the stand-in engine view.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "fake_engine_view.h"
#include "host/core/boss_hot_key.h"
#include "host_window.h"
#include "platform/core/json.h"

namespace vorn::host {
namespace {

constexpr int kProbeHotKeyId = 77;

// Whether another window could take the shortcut now; a probe that succeeds
// is released at once.
bool ShortcutIsFree(UINT modifiers, UINT virtualKey) {
  if (!RegisterHotKey(nullptr, kProbeHotKeyId, modifiers, virtualKey)) return false;
  UnregisterHotKey(nullptr, kProbeHotKeyId);
  return true;
}

long CountOf(const std::vector<std::string>& calls, const std::string& call) {
  return std::count(calls.begin(), calls.end(), call);
}

class BossKeyWindowTest : public ::testing::Test {
 protected:
  std::shared_ptr<std::vector<std::string>> calls = std::make_shared<std::vector<std::string>>();
  std::shared_ptr<FakeChannelHandlers> handlers = std::make_shared<FakeChannelHandlers>();
  std::vector<bool> altQFreeAtChannelClose;

  std::unique_ptr<HostWindow> Create() {
    FakeEngineOptions options;
    options.calls = calls;
    options.channelHandlers = handlers;
    options.channelClosed = [this](const std::string&) {
      altQFreeAtChannelClose.push_back(ShortcutIsFree(MOD_ALT, 'Q'));
    };
    auto window = std::make_unique<HostWindow>(
        EngineProject{}, [options](int width, int height, const EngineProject& project) {
          return std::make_unique<FakeEngineView>(width, height, project, options);
        });
    EXPECT_TRUE(window->CreateNativeWindow(L"澜屿视频", {10, 10}, {1440, 900}));
    return window;
  }

  HotKeyCallReply Call(const std::string& method, const Json& arguments) {
    auto handler = handlers->find(HostWindow::kBossKeyChannel);
    EXPECT_NE(handler, handlers->end());
    if (handler == handlers->end()) return {};
    return handler->second(method, arguments);
  }

  static Json Shortcut(int modifiers, int virtualKey) {
    Json arguments = Json::object();
    arguments["modifiers"] = modifiers;
    arguments["virtualKey"] = virtualKey;
    return arguments;
  }
};

TEST_F(BossKeyWindowTest, OpensTheChannelAndHoldsAltQ) {
  auto window = Create();
  EXPECT_EQ(CountOf(*calls, "channel vorn/boss_key"), 1);
  EXPECT_TRUE(window->BossKey().registered());
  EXPECT_FALSE(ShortcutIsFree(MOD_ALT, 'Q'));
}

TEST_F(BossKeyWindowTest, AShortcutHeldElsewhereIsRefusedAndAltQStays) {
  auto window = Create();
  ASSERT_TRUE(RegisterHotKey(nullptr, kProbeHotKeyId, MOD_CONTROL | MOD_ALT, 'K'));
  const HotKeyCallReply refused = Call("setHotkey", Shortcut(3, 'K'));
  UnregisterHotKey(nullptr, kProbeHotKeyId);
  EXPECT_EQ(refused.kind, HotKeyCallReply::Kind::error);
  EXPECT_EQ(refused.code, "registration_failed");
  EXPECT_TRUE(window->BossKey().registered());
  EXPECT_FALSE(ShortcutIsFree(MOD_ALT, 'Q'));

  const HotKeyCallReply accepted = Call("setHotkey", Shortcut(3, 'K'));
  EXPECT_EQ(accepted.kind, HotKeyCallReply::Kind::success);
  EXPECT_TRUE(ShortcutIsFree(MOD_ALT, 'Q'));
  EXPECT_FALSE(ShortcutIsFree(MOD_CONTROL | MOD_ALT, 'K'));

  Call("clearHotkey", Json());
  EXPECT_TRUE(ShortcutIsFree(MOD_CONTROL | MOD_ALT, 'K'));
}

TEST_F(BossKeyWindowTest, OnlyTheBossKeysHotKeyMessageIsSentAsAPress) {
  auto window = Create();
  HWND handle = window->NativeHandle();
  EXPECT_EQ(SendMessageW(handle, WM_HOTKEY, 0x2A17, MAKELPARAM(MOD_ALT, 'Q')), 0);
  SendMessageW(handle, WM_HOTKEY, 0x2A18, MAKELPARAM(MOD_ALT, 'Q'));
  EXPECT_EQ(CountOf(*calls, "send vorn/boss_key hotkeyPressed"), 1);
}

TEST_F(BossKeyWindowTest, TheHotKeyIsReleasedBeforeTheChannelAndTheWindow) {
  auto window = Create();
  HWND handle = window->NativeHandle();
  window->DestroyNativeWindow();
  EXPECT_FALSE(IsWindow(handle));
  EXPECT_EQ(altQFreeAtChannelClose, std::vector<bool>{true});
  EXPECT_TRUE(handlers->empty());
  const auto closed = std::find(calls->begin(), calls->end(), "channel closed vorn/boss_key");
  const auto destroyed = std::find(calls->begin(), calls->end(), "destroyed");
  EXPECT_LT(closed, destroyed);
}

}  // namespace
}  // namespace vorn::host
