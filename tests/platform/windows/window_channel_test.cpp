// The window channel between two (or more) windows of one process, through
// the real registry and the real event loop.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCoro/QCoroTimer>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <stdexcept>

#include "platform/core/errors.h"
#include "platform/engine/method_call_error.h"
#include "platform/windows/await_outcome.h"
#include "platform/windows/registry_windows_fixture.h"

namespace vorn::platform {
namespace {

using namespace std::chrono_literals;
using Json = vorn::Json;
using testing::expectFailure;
using testing::failureIn;
using testing::valueOf;

QCoro::Task<Json> echo(const WindowMethodCall& call) {
  co_return Json{
      {"from", call.fromWindowId}, {"method", call.method}, {"arguments", call.arguments}};
}

class WindowChannelTest : public testing::RegistryWindowsFixture {
 protected:
  static int openWindow(const QString& launchText = {}) {
    return registry().createWindow(launchText);
  }
  static void serve(int windowId, WindowMethodHandler handler) {
    registry().engine(windowId)->setWindowMethodHandler(std::move(handler));
  }
  static void waitUntil(const bool& condition) {
    QElapsedTimer clock;
    clock.start();
    while (!condition && clock.elapsed() < 5000) QCoreApplication::processEvents();
  }
};

TEST_F(WindowChannelTest, RoundTripKeepsKindsOrderAndTheCaller) {
  const int main = openWindow();
  const int player = openWindow(R"({"businessId":"player_window"})");
  serve(player, echo);

  const Json arguments =
      Json::parse(R"({"z":1.0,"a":1,"big":1099511627776,"negative":-3,"text":"澜屿",)"
                  R"("list":[true,null,2.5,"x"],"map":{"y":{"b":[]},"x":{}},"none":null})");
  auto call = registry().invoke(main, player, "sync_window_bounds", arguments, 1s);
  const Json reply = valueOf(call);

  EXPECT_EQ(reply["from"], main);
  EXPECT_EQ(reply["method"], "sync_window_bounds");
  // dump() shows kinds and member order: 1.0 stays "1.0", "z" stays first.
  EXPECT_EQ(reply["arguments"].dump(), arguments.dump());
  EXPECT_TRUE(reply["arguments"]["z"].is_number_float());
  EXPECT_TRUE(reply["arguments"]["a"].is_number_integer());
  EXPECT_TRUE(reply["arguments"]["big"].is_number_integer());
}

TEST_F(WindowChannelTest, CallsReachTheHandlerThroughTheEventLoop) {
  const int main = openWindow();
  const int player = openWindow();
  bool handlerRan = false;
  bool callerHadContinued = false;
  bool callerContinued = false;
  serve(player, [&](const WindowMethodCall&) -> QCoro::Task<Json> {
    handlerRan = true;
    callerHadContinued = callerContinued;
    co_return Json("answered");
  });

  auto call = registry().invoke(main, player, "get_video_id", nullptr, 1s);
  EXPECT_FALSE(handlerRan);
  callerContinued = true;

  EXPECT_EQ(valueOf(call), "answered");
  EXPECT_TRUE(callerHadContinued);
}

TEST_F(WindowChannelTest, HandlerFailureReachesTheCallerWithItsKindAndText) {
  const int main = openWindow();
  const int player = openWindow();
  std::function<void()> fail;
  serve(player, [&](const WindowMethodCall&) -> QCoro::Task<Json> {
    co_await QCoro::sleepFor(1ms);
    fail();
    co_return Json();
  });
  auto invoke = [&] { return registry().invoke(main, player, "main_preference_set", {}, 1s); };

  fail = [] { throw StateError("偏好 IPC 会话无效"); };
  auto refused = invoke();
  expectFailure<StateError>(failureIn(refused), "偏好 IPC 会话无效");

  fail = [] { throw NotImplementedError("未实现的主窗口方法: main_preference_set"); };
  auto unknown = invoke();
  expectFailure<NotImplementedError>(failureIn(unknown), "未实现的主窗口方法: main_preference_set");

  fail = [] { throw std::runtime_error("disk full"); };
  auto foreign = invoke();
  expectFailure<Error>(failureIn(foreign), "disk full");

  fail = [] { throw MethodCallError("invalid_arguments", "Hotkey values are invalid."); };
  auto coded = invoke();
  const auto failure = failureIn(coded);
  expectFailure<MethodCallError>(failure, "Hotkey values are invalid.");
  try {
    std::rethrow_exception(failure);
  } catch (const MethodCallError& e) {
    EXPECT_EQ(e.code(), "invalid_arguments");
  } catch (...) {
  }
}

TEST_F(WindowChannelTest, AHandlerThatThrowsBeforeItsFirstAwaitFailsTheCall) {
  const int main = openWindow();
  const int player = openWindow();
  serve(player, [](const WindowMethodCall&) -> QCoro::Task<Json> {
    throw InvalidArgumentError("视频 ID 无效");
  });
  auto call = registry().invoke(main, player, "history_remove", {}, 1s);
  expectFailure<InvalidArgumentError>(failureIn(call), "视频 ID 无效");
}

TEST_F(WindowChannelTest, ACallBeforeTheFirstHandlerWaitsForItWithinItsTimeLimit) {
  const int main = openWindow();
  const int starting = openWindow();
  const int neverReady = openWindow();

  auto early = registry().invoke(main, starting, "sync_window_bounds", Json{{"n", 1}}, 5s);
  auto unanswered = registry().invoke(main, neverReady, "window_show", nullptr, 100ms);
  QTimer::singleShot(50ms, [starting] { serve(starting, echo); });

  EXPECT_EQ(valueOf(early)["arguments"], (Json{{"n", 1}}));
  expectFailure<TimeoutError>(
      failureIn(unanswered),
      "window " + std::to_string(neverReady) + " did not answer \"window_show\" within 100 ms");
}

TEST_F(WindowChannelTest, WindowsWithoutAHandlerOrNotOpenRefuseTheCall) {
  const int main = openWindow();
  const int silent = openWindow();
  serve(silent, echo);
  serve(silent, nullptr);

  auto unserved = registry().invoke(main, silent, "window_show", nullptr, 1s);
  expectFailure<NotImplementedError>(
      failureIn(unserved),
      "window " + std::to_string(silent) + " has no handler for \"window_show\"");

  auto unknown = registry().invoke(main, 9999, "window_show", nullptr, 1s);
  expectFailure<StateError>(failureIn(unknown), "window 9999 is not open");
}

TEST_F(WindowChannelTest, ValuesTheStandardCodecCannotCarryAreRefused) {
  const int main = openWindow();
  const int player = openWindow();
  bool handlerRan = false;
  serve(player, [&](const WindowMethodCall& call) -> QCoro::Task<Json> {
    handlerRan = true;
    if (call.method == "binary_reply") co_return Json{{"data", Json::binary({1, 2, 3})}};
    co_return Json();
  });

  auto binaryArguments = registry().invoke(main, player, "set_video",
                                           Json{{"video", {{"poster", Json::binary({0xff})}}}}, 1s);
  expectFailure<InvalidArgumentError>(
      failureIn(binaryArguments),
      "the arguments of \"set_video\" cannot be carried by the standard codec");
  drainEvents();
  EXPECT_FALSE(handlerRan);

  auto binaryReply = registry().invoke(main, player, "binary_reply", nullptr, 1s);
  expectFailure<InvalidArgumentError>(
      failureIn(binaryReply),
      "the result of \"binary_reply\" cannot be carried by the standard codec");

  auto noLimit = registry().invoke(main, player, "set_video", nullptr, 0ms);
  expectFailure<InvalidArgumentError>(failureIn(noLimit), "the time limit must be positive");
}

TEST_F(WindowChannelTest, AClosedWindowLeavesTheListAtOnceAndRefusesCalls) {
  const int main = openWindow();
  const int player = openWindow(R"({"businessId":"player_window"})");
  serve(player, echo);
  QPointer<Engine> playerEngine = registry().engine(player);
  QPointer<QObject> playerService = new QObject(playerEngine);

  ASSERT_TRUE(registry().window(player)->close());
  ASSERT_EQ(registry().windows().size(), 1u);
  EXPECT_EQ(registry().windows().front().id, main);

  QElapsedTimer clock;
  clock.start();
  auto call = registry().invoke(main, player, "window_show", nullptr, 5s);
  expectFailure<StateError>(failureIn(call), "window " + std::to_string(player) + " is not open");
  EXPECT_LT(clock.elapsed(), 1000);

  drainEvents();
  EXPECT_TRUE(playerEngine.isNull());
  EXPECT_TRUE(playerService.isNull());
}

TEST_F(WindowChannelTest, AWindowThatGoesAwayDuringACallFailsItPromptly) {
  struct Case {
    const char* name;
    void (*end)(QWidget* window);
  };
  const Case cases[] = {
      {"closed", [](QWidget* window) { window->close(); }},
      {"deleted", [](QWidget* window) { delete window; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int main = openWindow();
    const int player = openWindow();
    bool started = false;
    serve(player, [&started](const WindowMethodCall&) -> QCoro::Task<Json> {
      started = true;
      co_await QCoro::sleepFor(10s);
      co_return Json("too late");
    });

    QElapsedTimer clock;
    clock.start();
    auto call = registry().invoke(main, player, "close_and_stop", nullptr, 5s);
    waitUntil(started);
    ASSERT_TRUE(started);
    c.end(registry().window(player));

    expectFailure<StateError>(failureIn(call), "window " + std::to_string(player) +
                                                   " closed before answering \"close_and_stop\"");
    EXPECT_LT(clock.elapsed(), 2000);
    registry().closeAll();
    drainEvents();
  }
}

TEST_F(WindowChannelTest, TheTimeLimitFailsTheWaitAndTheLateResultIsDropped) {
  const int main = openWindow();
  const int player = openWindow();
  bool handlerFinished = false;
  serve(player, [&handlerFinished](const WindowMethodCall& call) -> QCoro::Task<Json> {
    if (call.method == "sync_playback") co_await QCoro::sleepFor(200ms);
    handlerFinished = call.method == "sync_playback";
    co_return Json("done");
  });

  auto slow = registry().invoke(main, player, "sync_playback", nullptr, 30ms);
  expectFailure<TimeoutError>(
      failureIn(slow),
      "window " + std::to_string(player) + " did not answer \"sync_playback\" within 30 ms");
  EXPECT_FALSE(handlerFinished);
  waitUntil(handlerFinished);
  EXPECT_TRUE(handlerFinished);

  auto next = registry().invoke(main, player, "get_video_id", nullptr, 1s);
  EXPECT_EQ(valueOf(next), "done");
}

TEST_F(WindowChannelTest, ReplacingTheHandlerDoesNotDisturbACallItServes) {
  const int main = openWindow();
  const int player = openWindow();
  const std::string answer(64, 'v');
  bool started = false;
  serve(player, [answer, &started](const WindowMethodCall&) -> QCoro::Task<Json> {
    started = true;
    co_await QCoro::sleepFor(20ms);
    co_return Json(answer);
  });

  auto call = registry().invoke(main, player, "get_video_id", nullptr, 1s);
  waitUntil(started);
  serve(player, nullptr);
  EXPECT_EQ(valueOf(call), answer);
}

TEST_F(WindowChannelTest, BroadcastReachesEveryOtherWindowAndGathersOutcomes) {
  const int sender = openWindow();
  const int answering = openWindow();
  const int failing = openWindow();
  const int silent = openWindow();
  serve(silent, echo);
  serve(silent, nullptr);
  int senderCalls = 0;
  serve(sender, [&senderCalls](const WindowMethodCall&) -> QCoro::Task<Json> {
    ++senderCalls;
    co_return Json();
  });
  serve(answering, echo);
  serve(failing, [](const WindowMethodCall&) -> QCoro::Task<Json> {
    co_await QCoro::sleepFor(1ms);
    throw StateError("store busy");
  });

  const Json tokens = {{"accessToken", "a"}, {"refreshToken", nullptr}};
  auto broadcast = registry().broadcast(sender, "auth_tokens_changed", tokens, 1s);
  const auto outcomes = valueOf(broadcast);

  ASSERT_EQ(outcomes.size(), 3u);
  EXPECT_EQ(outcomes[0].windowId, answering);
  ASSERT_TRUE(outcomes[0].succeeded());
  EXPECT_EQ(outcomes[0].result["arguments"].dump(), tokens.dump());
  EXPECT_EQ(outcomes[0].result["from"], sender);
  EXPECT_EQ(outcomes[1].windowId, failing);
  expectFailure<StateError>(outcomes[1].error, "store busy");
  EXPECT_EQ(outcomes[2].windowId, silent);
  expectFailure<NotImplementedError>(
      outcomes[2].error,
      "window " + std::to_string(silent) + " has no handler for \"auth_tokens_changed\"");
  EXPECT_EQ(senderCalls, 0);
}

TEST_F(WindowChannelTest, BroadcastFromTheOnlyWindowSendsNothing) {
  const int only = openWindow();
  auto broadcast = registry().broadcast(only, "auth_tokens_changed", nullptr, 1s);
  EXPECT_TRUE(valueOf(broadcast).empty());
}

}  // namespace
}  // namespace vorn::platform
