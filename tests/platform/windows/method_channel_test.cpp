// Host-to-application method channels on an engine.
#include "platform/engine/method_channel.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCoro/QCoroTimer>
#include <QPointer>
#include <QWidget>
#include <memory>

#include "platform/core/errors.h"
#include "platform/engine/engine.h"
#include "platform/engine/method_call_error.h"
#include "platform/windows/await_outcome.h"

namespace vorn::platform {
namespace {

using namespace std::chrono_literals;
using Json = vorn::Json;
using testing::expectFailure;
using testing::failureIn;
using testing::valueOf;

class MethodChannelTest : public ::testing::Test {
 protected:
  QWidget window;
  std::unique_ptr<Engine> engine = std::make_unique<Engine>(0, QString(), &window);
  QPointer<MethodChannel> channel = new MethodChannel("vorn/boss_key", engine.get());
};

TEST_F(MethodChannelTest, TheEngineFindsItsChannelsByName) {
  EXPECT_EQ(engine->methodChannel("vorn/boss_key"), channel.data());
  EXPECT_EQ(engine->methodChannel("vorn/other"), nullptr);
  engine.reset();
  EXPECT_TRUE(channel.isNull());
}

TEST_F(MethodChannelTest, BothSidesCallEachOtherWithStandardValues) {
  std::vector<std::string> appReceived;
  channel->setAppHandler([&appReceived](const MethodCall& call) -> QCoro::Task<Json> {
    appReceived.push_back(call.method);
    co_return Json();
  });
  Json hostReceived;
  channel->setHostHandler([&hostReceived](const MethodCall& call) -> QCoro::Task<Json> {
    hostReceived = call.arguments;
    co_return Json(true);
  });

  auto press = channel->invokeApp("hotkeyPressed");
  EXPECT_TRUE(appReceived.empty()) << "delivered inside the caller's stack";
  EXPECT_TRUE(valueOf(press).is_null());
  EXPECT_EQ(appReceived, std::vector<std::string>{"hotkeyPressed"});

  const Json shortcut = {{"modifiers", 3}, {"virtualKey", 75}};
  auto set = channel->invokeHost("setHotkey", shortcut);
  EXPECT_EQ(valueOf(set), Json(true));
  EXPECT_EQ(hostReceived.dump(), shortcut.dump());
}

TEST_F(MethodChannelTest, ACallNobodyWaitsForIsStillDelivered) {
  int presses = 0;
  channel->setAppHandler([&presses](const MethodCall&) -> QCoro::Task<Json> {
    ++presses;
    co_return Json();
  });

  channel->invokeApp("hotkeyPressed");  // the host does not wait for an answer
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();

  EXPECT_EQ(presses, 1);
}

TEST_F(MethodChannelTest, RefusalsReachTheCallerWithCodeAndMessage) {
  channel->setHostHandler([](const MethodCall& call) -> QCoro::Task<Json> {
    if (call.method == "setHotkey") {
      throw MethodCallError("registration_failed", "The hotkey is already in use.");
    }
    throw NotImplementedError("not implemented: " + call.method);
  });

  auto set = channel->invokeHost("setHotkey", Json{{"modifiers", 0}, {"virtualKey", 81}});
  const auto refusal = failureIn(set);
  expectFailure<MethodCallError>(refusal, "The hotkey is already in use.");
  try {
    std::rethrow_exception(refusal);
  } catch (const MethodCallError& e) {
    EXPECT_EQ(e.code(), "registration_failed");
  } catch (...) {
  }

  auto other = channel->invokeHost("resetEverything");
  expectFailure<NotImplementedError>(failureIn(other), "not implemented: resetEverything");
}

TEST_F(MethodChannelTest, ASideWithoutAHandlerRefusesTheCall) {
  auto call = channel->invokeHost("setHotkey", Json::object());
  expectFailure<NotImplementedError>(failureIn(call),
                                     "channel vorn/boss_key has no handler for \"setHotkey\"");
}

TEST_F(MethodChannelTest, BinaryArgumentsAreRefused) {
  auto call = channel->invokeHost("setHotkey", Json::binary({1}));
  expectFailure<InvalidArgumentError>(
      failureIn(call), "the arguments of \"setHotkey\" cannot be carried by the standard codec");
}

TEST_F(MethodChannelTest, ReleasingTheEngineFailsTheCallsStillWaiting) {
  bool started = false;
  channel->setAppHandler([&started](const MethodCall&) -> QCoro::Task<Json> {
    started = true;
    co_await QCoro::sleepFor(10s);
    co_return Json();
  });
  auto waiting = channel->invokeApp("hotkeyPressed");
  while (!started) QCoreApplication::processEvents();
  auto undelivered = channel->invokeApp("hotkeyPressed");

  engine.reset();

  for (auto* call : {&waiting, &undelivered}) {
    expectFailure<StateError>(failureIn(*call),
                              "channel vorn/boss_key closed before answering \"hotkeyPressed\"");
  }
}

}  // namespace
}  // namespace vorn::platform
