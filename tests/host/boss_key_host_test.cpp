// The host's boss key on a real channel, with a registrar that records.
#include "host/common/boss_key_host.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "host/core/fake_hot_key_registrar.h"
#include "platform/core/json.h"
#include "platform/engine/engine.h"
#include "platform/engine/method_call_error.h"
#include "platform/engine/method_channel.h"
#include "support/task_outcome.h"

namespace vorn::host {
namespace {

using testing::waitForOutcome;

class BossKeyHostTest : public ::testing::Test {
 protected:
  BossKeyHostTest() {
    host = new BossKeyHost(engine.get(), [this](std::function<void()> onPress) {
      pressRegistered = std::move(onPress);
      return std::make_unique<ForwardingHotKeyRegistrar>(registrar);
    });
    channel = new platform::MethodChannel(QStringLiteral("vorn/boss_key"), engine.get());
    host->serve(channel);
    channel->setAppHandler([this](const platform::MethodCall& call) -> QCoro::Task<Json> {
      received.push_back(call.method);
      co_return Json();
    });
  }

  // The failure's kind and text ("ok" when it succeeded with `true`).
  std::string setHotkey(Json arguments) {
    const auto outcome = waitForOutcome(channel->invokeHost("setHotkey", std::move(arguments)));
    if (!outcome.error) return outcome.value && *outcome.value == Json(true) ? "ok" : "bad value";
    try {
      std::rethrow_exception(outcome.error);
    } catch (const platform::MethodCallError& error) {
      return error.code() + ": " + error.what();
    } catch (const platform::NotImplementedError& error) {
      return std::string("not implemented: ") + error.what();
    } catch (const std::exception& error) {
      return std::string("other: ") + error.what();
    }
  }

  static Json Fields(Json modifiers, Json virtualKey) {
    Json arguments = Json::object();
    arguments["modifiers"] = std::move(modifiers);
    arguments["virtualKey"] = std::move(virtualKey);
    return arguments;
  }

  // Outlives the engine, which releases the host.
  FakeHotKeyRegistrar registrar;
  QWidget window;
  std::unique_ptr<platform::Engine> engine =
      std::make_unique<platform::Engine>(1, QString(), &window);
  std::function<void()> pressRegistered;
  BossKeyHost* host = nullptr;
  platform::MethodChannel* channel = nullptr;
  std::vector<std::string> received;
};

TEST_F(BossKeyHostTest, TheChannelCarriesOnly32BitIntegers) {
  EXPECT_EQ(registrar.takeCalls(), std::vector<std::string>{"register 0x4001 0x51"});
  Json onlyModifiers = Json::object();
  onlyModifiers["modifiers"] = 1;
  const std::string values = "invalid_arguments: Hotkey values are invalid.";
  const std::vector<std::pair<Json, std::string>> cases = {
      {Fields(3, 75), "ok"},
      {Fields(std::uint64_t{3}, std::uint64_t{75}), "ok"},
      {Fields(3, 81.0), values},
      {Fields(3, "81"), values},
      {Fields(true, 81), values},
      {Fields(std::int64_t{2147483648}, 81), values},
      {Fields(3, std::uint64_t{4294967377}), values},
      {Json(), "invalid_arguments: Hotkey arguments are invalid."},
      {Json::array({3, 75}), "invalid_arguments: Hotkey arguments are invalid."},
      {onlyModifiers, "invalid_arguments: Hotkey fields are missing."},
      {Fields(0, 81), "registration_failed: The hotkey is already in use."},
  };
  for (const auto& [arguments, expected] : cases) {
    EXPECT_EQ(setHotkey(arguments), expected) << arguments.dump();
  }
  EXPECT_EQ(host->bossKey().modifiers(), 3);
  EXPECT_TRUE(host->bossKey().registered());
}

TEST_F(BossKeyHostTest, OtherMethodsAreNotImplementedAndClearAnswersNothing) {
  const auto cleared = waitForOutcome(channel->invokeHost("clearHotkey", Json::array()));
  ASSERT_FALSE(cleared.error);
  EXPECT_EQ(*cleared.value, Json());
  EXPECT_FALSE(host->bossKey().registered());
  const auto other = waitForOutcome(channel->invokeHost("hotkeyPressed"));
  ASSERT_TRUE(other.error);
  EXPECT_THROW(std::rethrow_exception(other.error), platform::NotImplementedError);
}

TEST_F(BossKeyHostTest, PressesReachTheApplicationUntilTheHotKeyIsReleasedWithTheEngine) {
  pressRegistered();
  pressRegistered();
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  EXPECT_EQ(received, (std::vector<std::string>{"hotkeyPressed", "hotkeyPressed"}));

  registrar.takeCalls();
  QObject::connect(channel, &QObject::destroyed,
                   [this] { registrar.calls.push_back("channel closed"); });
  engine.reset();
  host = nullptr;
  EXPECT_EQ(registrar.calls, (std::vector<std::string>{"unregister", "channel closed"}));
}

}  // namespace
}  // namespace vorn::host
