// The main window's side of the window channel: argument checks and refusals.
#include "app/services/windows/main_window_method_handler.h"

#include <gtest/gtest.h>

#include "app/services/session/session_test_support.h"
#include "app/services/windows/channel_test_windows.h"
#include "platform/async/delay.h"
#include "platform/core/errors.h"
#include "support/task_outcome.h"

namespace vorn {
namespace {

using testing::expectFailure;
using testing::expectValue;
using testing::FakeMainServices;
using testing::Json;
using testing::waitForOutcome;

class MainWindowMethodHandlerTest : public ::testing::Test {
 protected:
  MainWindowMethodHandlerTest() { fakes_->writeDelay = std::chrono::milliseconds(0); }

  // The reply, or the failure as "<kind>: <text>".
  std::string outcomeOf(const std::string& method, const char* arguments) {
    const MainWindowMethodHandler handler(fakes_->services(fakes_));
    auto outcome = waitForOutcome(
        handler.handle({1, method, arguments ? Json::parse(arguments) : Json(nullptr)}));
    if (!outcome.error) return outcome.value->dump();
    try {
      std::rethrow_exception(outcome.error);
    } catch (const platform::InvalidArgumentError& e) {
      return std::string("InvalidArgumentError: ") + e.what();
    } catch (const platform::NotImplementedError& e) {
      return std::string("NotImplementedError: ") + e.what();
    } catch (const std::exception& e) {
      return std::string("other: ") + e.what();
    }
  }

  std::shared_ptr<FakeMainServices> fakes_ = std::make_shared<FakeMainServices>();
};

TEST_F(MainWindowMethodHandlerTest, PreferenceCallsCheckTheKeyAndTheOwner) {
  struct Case {
    const char* method;
    const char* arguments;
    std::string expected;
  };
  const Case cases[] = {
      {"main_preference_set", R"({"key":"a","value":1})", "true"},
      {"main_preference_set",
       R"({"key":"b","value":[],"account":"user-1","sessionId":"session-1"})", "true"},
      {"main_preference_set", R"({"key":"c","value":1,"account":"user-1","sessionId":"old"})",
       "false"},
      {"main_preference_set", R"({"key":"c","value":1,"account":"user-1","sessionId":""})",
       "InvalidArgumentError: 偏好 IPC 会话无效"},
      {"main_preference_set", R"({"key":"c","value":1,"account":"user-1"})",
       "InvalidArgumentError: 偏好 IPC 会话无效"},
      {"main_preference_set", R"({"key":"c","value":1,"account":null,"sessionId":"s"})",
       "InvalidArgumentError: 偏好 IPC 会话无效"},
      // Without "account" a lone "sessionId" is no owner.
      {"main_preference_set", R"({"key":"d","value":1,"sessionId":"x"})", "true"},
      {"main_preference_set", R"({"key":"e"})",
       "InvalidArgumentError: main_preference_set needs a value"},
      {"main_preference_set", R"({"key":"e","value":null})",
       "InvalidArgumentError: main_preference_set needs a value"},
      {"main_preference_set", R"({"key":5,"value":1})", "InvalidArgumentError: 偏好 IPC 参数无效"},
      {"main_preference_set", R"(["key"])", "InvalidArgumentError: 偏好 IPC 参数无效"},
      {"main_preference_set", nullptr, "InvalidArgumentError: 偏好 IPC 参数无效"},
      {"main_preference_remove", R"({"key":"a"})", "true"},
      {"main_preference_remove", R"({"key":"b","account":"user-1","sessionId":"other"})", "false"},
      {"main_preference_remove", R"({"key":"b","account":"","sessionId":"s"})",
       "InvalidArgumentError: 偏好 IPC 会话无效"},
      {"main_preference_remove", R"({})", "InvalidArgumentError: 偏好 IPC 参数无效"},
      {"main_preference_snapshot", nullptr, R"({"b":[],"d":1})"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(outcomeOf(c.method, c.arguments), c.expected)
        << c.method << " " << (c.arguments ? c.arguments : "none");
  }
}

TEST_F(MainWindowMethodHandlerTest, HistoryCallsNeedACurrentOwner) {
  struct Case {
    const char* method;
    const char* arguments;
    std::string expected;
  };
  const Case cases[] = {
      {"history_item", R"({"account":"user-1","sessionId":"session-1","item":{"videoId":"9"}})",
       "null"},
      {"history_item", R"({"account":"user-1","sessionId":"session-1","item":"9"})", "null"},
      {"history_item", R"({"account":"user-1","sessionId":"ended","item":{"videoId":"8"}})",
       "null"},
      {"history_item", R"({"account":"user-1","item":{}})",
       "InvalidArgumentError: 历史记录 IPC 会话无效"},
      {"history_item", R"({"item":{}})", "InvalidArgumentError: 历史记录 IPC 会话无效"},
      {"history_clear", R"({"account":"","sessionId":"session-1"})",
       "InvalidArgumentError: 历史记录 IPC 会话无效"},
      {"history_clear", nullptr, "InvalidArgumentError: 历史记录 IPC 会话无效"},
      {"history_remove", R"({"account":"user-1","sessionId":"session-1"})",
       "InvalidArgumentError: 视频 ID 无效"},
      {"history_remove", R"({"account":"user-1","sessionId":"session-1","videoId":""})",
       "InvalidArgumentError: 视频 ID 无效"},
      {"history_remove", R"({"account":"user-1","sessionId":"session-1","videoId":7})", "null"},
      {"history_clear", R"({"account":"user-1","sessionId":"session-1"})", "null"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(outcomeOf(c.method, c.arguments), c.expected)
        << c.method << " " << (c.arguments ? c.arguments : "none");
  }
  ASSERT_EQ(fakes_->history.size(), 1u);
  EXPECT_EQ(fakes_->history.front().first.videoId, "9");
  ASSERT_EQ(fakes_->removedHistory.size(), 1u);
  EXPECT_EQ(fakes_->removedHistory.front().first, "7");
  EXPECT_EQ(fakes_->historyClears, 1);
}

TEST_F(MainWindowMethodHandlerTest, CredentialChangeReloadsByTheArgumentsShape) {
  EXPECT_EQ(outcomeOf("auth_tokens_changed", R"({"accessToken":null,"refreshToken":null})"),
            "null");
  EXPECT_EQ(outcomeOf("auth_tokens_changed", R"({"accessToken":"a"})"), "null");
  EXPECT_EQ(outcomeOf("auth_tokens_changed", nullptr), "null");
  EXPECT_EQ(fakes_->syncedTokenReloads, 1);
  EXPECT_EQ(fakes_->storageReloads, 2);
  ASSERT_EQ(fakes_->diagnostics.size(), 6u);
  EXPECT_EQ(fakes_->diagnostics[0].first, "主窗口收到认证状态IPC");
  EXPECT_EQ(fakes_->diagnostics[0].second.dump(), R"({"method":"auth_tokens_changed"})");
  EXPECT_EQ(fakes_->diagnostics[1].first, "主窗口认证状态IPC处理完成");
}

TEST_F(MainWindowMethodHandlerTest, MethodsWithoutAServiceAreNotImplemented) {
  const MainWindowMethodHandler bare({});
  for (const char* method :
       {"main_preference_snapshot", "main_preference_set", "get_encryption_session",
        "history_clear", "auth_tokens_changed", "window_show", ""}) {
    auto outcome = waitForOutcome(bare.handle({1, method, Json::object()}));
    ASSERT_TRUE(outcome.error) << method;
    try {
      std::rethrow_exception(outcome.error);
    } catch (const platform::NotImplementedError& e) {
      EXPECT_EQ(e.what(), std::string("未实现的主窗口方法: ") + method);
    } catch (...) {
      ADD_FAILURE() << "another failure for " << method;
    }
  }
  EXPECT_EQ(outcomeOf("get_encryption_session", nullptr), fakes_->encryptionSession.dump());
  EXPECT_EQ(outcomeOf("set_video", R"({"video":{}})"),
            "NotImplementedError: 未实现的主窗口方法: set_video");
}

// The engine keeps the handler while the window's services are taken down, so
// a call may reach it, or resume in it, after they are gone: it must fail or
// do nothing instead of touching them.
TEST(MainWindowMethodHandlerLifetimeTest, CallsOutlivingTheWindowsServicesTouchNothing) {
  using namespace std::chrono_literals;
  testing::TwoWindows windows;
  expectValue(windows.main.auth->init());
  auto services =
      MainWindowMethodHandler::servicesOf(*windows.main.preferences, *windows.main.auth);
  // A reload still running when the session goes; the handler then reads the
  // sign-in state and writes its line.
  services.reloadFromStorage = []() -> QCoro::Task<void> { co_await platform::delay(50ms); };
  const MainWindowMethodHandler handler(std::move(services));
  auto inFlight = handler.handle({1, "auth_tokens_changed", Json(nullptr)});

  windows.mainBroadcasts.targets.clear();
  windows.playerBroadcasts.targets.clear();
  windows.main.auth.reset();
  windows.main.preferences.reset();
  EXPECT_EQ(expectValue(std::move(inFlight)), Json());

  struct Case {
    const char* method;
    const char* arguments;
    const char* failure;  // none: the call succeeds with null
  };
  const Case cases[] = {
      {"main_preference_snapshot", "null", "the window's preferences are gone"},
      {"main_preference_set", R"({"key":"a","value":1})", "the window's preferences are gone"},
      {"main_preference_remove", R"({"key":"a"})", "the window's preferences are gone"},
      {"auth_tokens_changed", R"({"accessToken":"a","refreshToken":"r"})",
       "the window's session is gone"},
      // No current session any more: the history change is dropped.
      {"history_clear", R"({"account":"user-1","sessionId":"s"})", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    auto call = handler.handle({1, c.method, Json::parse(c.arguments)});
    if (c.failure) {
      expectFailure<platform::StateError>(std::move(call), c.failure);
    } else {
      EXPECT_EQ(expectValue(std::move(call)), Json());
    }
  }
}

}  // namespace
}  // namespace vorn
