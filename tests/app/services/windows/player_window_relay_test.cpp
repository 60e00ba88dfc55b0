// The player window's relays to the main window, and credential broadcasts,
// between two application instances through the real window registry.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTimer>

#include "app/services/windows/channel_test_windows.h"
#include "platform/async/completion.h"
#include "platform/windows/window_registry.h"
#include "support/task_outcome.h"

namespace vorn {
namespace {

using namespace std::chrono_literals;
using platform::WindowRegistry;
using testing::ChannelWindow;
using testing::ChannelWindows;
using testing::expectFailure;
using testing::expectValue;
using testing::Json;
using testing::waitForOutcome;

const QString kPlayerLaunchText =
    PlayerWindowService::encodeVideo(Json{{"vod_id", "42"}}, QRectF(0, 0, 1440, 900));

class PlayerWindowRelayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mainId_ = windows_.openMainWindow();
    playerId_ = WindowRegistry::instance().createWindow(kPlayerLaunchText);
  }
  testing::FakeMainServices& store() { return *windows_.window(mainId_)->main; }
  PlayerWindowService& player() { return windows_.window(playerId_)->service; }
  PlayerWindowService& main() { return windows_.window(mainId_)->service; }

  ChannelWindows windows_;
  int mainId_ = -1;
  int playerId_ = -1;
};

TEST_F(PlayerWindowRelayTest, SnapshotAfterQueuedWritesSeesThem) {
  store().store = Json{{"gone", "x"}, {"kept", 1}};
  const AuthSession owner = store().current;
  // Not awaited: the snapshot alone must wait for them.
  auto setReal = player().setMainPreference("volume", 0.5);
  auto setOwned = player().setMainPreference("cloud_favorites_user-1", Json::array({"a"}), owner);
  auto remove = player().removeMainPreference("gone");

  const Json snapshot = expectValue(player().getMainPreferenceSnapshot());
  EXPECT_EQ(snapshot.dump(), R"({"kept":1,"volume":0.5,"cloud_favorites_user-1":["a"]})");
  EXPECT_TRUE(snapshot["volume"].is_number_float());
  EXPECT_TRUE(expectValue(std::move(setReal)));
  EXPECT_TRUE(expectValue(std::move(setOwned)));
  EXPECT_TRUE(expectValue(std::move(remove)));

  // A write for a session that has ended is refused by the main window's
  // store: false, nothing written, and nothing for the flush to report.
  EXPECT_FALSE(expectValue(player().setMainPreference("kept", 2, AuthSession{"user-1", "old"})));
  EXPECT_EQ(expectValue(player().getMainPreferenceSnapshot())["kept"], 1);
  expectValue(player().flushPreferenceWrites());
}

TEST_F(PlayerWindowRelayTest, AFailedRelayedWriteSurfacesOnceAtFlush) {
  expectFailure<platform::StateError>(player().setMainPreference("unwritable", 1), "偏好保存失败");
  // Later writes still run.
  EXPECT_TRUE(expectValue(player().setMainPreference("after", true)));
  expectFailure<platform::StateError>(player().flushPreferenceWrites(),
                                      "偏好 IPC 写入失败: StateError");
  expectValue(player().flushPreferenceWrites());
  EXPECT_EQ(store().store["after"], true);

  // A refusal of the serving side is a failure too.
  expectFailure<platform::InvalidArgumentError>(
      player().setMainPreference("k", 1, AuthSession{"user-1", ""}), "偏好 IPC 会话无效");
  expectFailure<platform::StateError>(player().flushPreferenceWrites(),
                                      "偏好 IPC 写入失败: InvalidArgumentError");

  // The main window gone: the writes fail at once, the flush reports the
  // latest failure once.
  WindowRegistry::instance().window(mainId_)->close();
  expectFailure<platform::StateError>(player().removeMainPreference("after"), "主窗口不可用");
  expectFailure<platform::StateError>(player().getMainPreferenceSnapshot(), "主窗口不可用");
  expectFailure<platform::StateError>(player().getMainEncryptionSession(),
                                      "主窗口不可用，无法获取加密会话");
  expectFailure<platform::StateError>(player().flushPreferenceWrites(),
                                      "偏好 IPC 写入失败: StateError");
  expectValue(player().flushPreferenceWrites());
}

TEST_F(PlayerWindowRelayTest, EncryptionSessionIsACopyOfTheMainWindowsMap) {
  const Json session = expectValue(player().getMainEncryptionSession());
  EXPECT_EQ(session.dump(), store().encryptionSession.dump());
  // A renewal's arguments reach the main window's service as they are.
  const Json renewal = {{"renew", true}, {"staleKeyFingerprint", "0123456789abcdef"}};
  expectValue(player().getMainEncryptionSession(renewal));
  ASSERT_EQ(store().encryptionSessionArguments.size(), 2u);
  EXPECT_TRUE(store().encryptionSessionArguments[0].is_null());
  EXPECT_EQ(store().encryptionSessionArguments[1].dump(), renewal.dump());

  store().encryptionSession = "not a map";
  expectFailure<platform::StateError>(player().getMainEncryptionSession(), "主窗口加密会话无效");
}

TEST_F(PlayerWindowRelayTest, HistoryReachesTheMainWindowOnlyForTheCurrentSession) {
  const AuthSession owner = store().current;
  expectValue(player().pushHistoryItem(Json{{"videoId", "42"},
                                            {"title", "澜屿"},
                                            {"positionMs", 12000},
                                            {"episodeIndex", "3"},
                                            {"durationMs", "abc"},
                                            {"sourceIndex", 1.5},
                                            {"poster", nullptr}},
                                       owner));
  expectValue(player().removeHistoryItem("41", owner));
  expectValue(player().clearHistory(owner));
  // Signed out meanwhile: succeeds and changes nothing.
  expectValue(player().pushHistoryItem(Json{{"videoId", "43"}}, AuthSession{"guest", "old"}));

  ASSERT_EQ(store().history.size(), 1u);
  const auto& [entry, entryOwner] = store().history.front();
  EXPECT_EQ(entryOwner, owner);
  EXPECT_EQ(entry.videoId, "42");
  EXPECT_EQ(entry.title, "澜屿");
  EXPECT_EQ(entry.positionMs, 12000);
  EXPECT_EQ(entry.episodeIndex, 3);
  EXPECT_EQ(entry.durationMs, std::nullopt);
  EXPECT_EQ(entry.sourceIndex, std::nullopt);
  EXPECT_EQ(entry.poster, std::nullopt);
  ASSERT_EQ(store().removedHistory.size(), 1u);
  EXPECT_EQ(store().removedHistory.front().first, "41");
  EXPECT_EQ(store().historyClears, 1);
}

TEST_F(PlayerWindowRelayTest, HistoryTriesFiveTimesWithGrowingWaitsAndStillFails) {
  std::vector<std::pair<std::string, qint64>> arrivals;
  QElapsedTimer clock;
  clock.start();
  WindowRegistry::instance().engine(mainId_)->setWindowMethodHandler(
      [&](const platform::WindowMethodCall& call) -> QCoro::Task<Json> {
        arrivals.emplace_back(call.method, clock.elapsed());
        throw platform::StateError("busy " + std::to_string(arrivals.size()) + " " + call.method);
      });

  auto first = player().pushHistoryItem(Json{{"videoId", "1"}}, store().current);
  // Queued behind the failing one; starts once that one has given up.
  auto second = player().clearHistory(store().current);

  expectFailure<platform::StateError>(std::move(first), "busy 5 history_item");
  expectFailure<platform::StateError>(std::move(second), "busy 10 history_clear");
  ASSERT_EQ(arrivals.size(), 10u);
  const qint64 waits[] = {100, 175, 250, 325};
  for (int call = 0; call < 2; ++call) {
    for (int i = 0; i < 4; ++i) {
      const auto& [method, at] = arrivals[call * 5 + i];
      EXPECT_EQ(method, call == 0 ? "history_item" : "history_clear");
      const qint64 gap = arrivals[call * 5 + i + 1].second - at;
      EXPECT_GE(gap, waits[i]) << "wait " << i;
      EXPECT_LT(gap, waits[i] + 400) << "wait " << i;
    }
  }
}

TEST_F(PlayerWindowRelayTest, HandlerErrorsAndUnknownMethodsCrossAsCallFailures) {
  auto& registry = WindowRegistry::instance();
  expectFailure<platform::NotImplementedError>(
      registry.invoke(playerId_, mainId_, "history_merge", nullptr, 5s),
      "未实现的主窗口方法: history_merge");
  expectFailure<platform::NotImplementedError>(
      registry.invoke(mainId_, playerId_, "reload_page", Json::object(), 5s),
      "未实现的播放窗口方法: reload_page");
  expectFailure<platform::InvalidArgumentError>(
      registry.invoke(playerId_, mainId_, "main_preference_set", Json{{"key", 1}, {"value", 1}},
                      5s),
      "偏好 IPC 参数无效");
}

TEST_F(PlayerWindowRelayTest, ACallToAWindowThatClosesFailsAtOnce) {
  platform::Completion<Json> never;
  WindowRegistry::instance().engine(mainId_)->setWindowMethodHandler(
      [never](const platform::WindowMethodCall&) -> QCoro::Task<Json> {
        co_return co_await never;
      });
  QElapsedTimer clock;
  clock.start();
  auto session = player().getMainEncryptionSession();
  QTimer::singleShot(50, [this] { WindowRegistry::instance().window(mainId_)->close(); });
  expectFailure<platform::StateError>(
      std::move(session),
      "window " + std::to_string(mainId_) + " closed before answering \"get_encryption_session\"");
  EXPECT_LT(clock.elapsed(), 2000);
}

QStringList fieldsOfLinesWith(const QStringList& lines, const QString& message) {
  QStringList found;
  for (const auto& line : lines) {
    if (line.contains("] " + message + " | ")) found << line.section(" | ", 1);
  }
  return found;
}

TEST_F(PlayerWindowRelayTest, BroadcastTellsEveryOtherWindowAndLogsEachTarget) {
  expectValue(
      player().broadcastAuthTokensChanged(QStringLiteral("access"), QStringLiteral("refresh")));
  EXPECT_EQ(store().syncedTokenReloads, 1);
  ASSERT_EQ(store().diagnostics.size(), 2u);
  EXPECT_EQ(store().diagnostics[0].first, "主窗口收到认证状态IPC");
  EXPECT_EQ(store().diagnostics[1].second.dump(),
            R"({"method":"auth_tokens_changed","loggedIn":true})");

  // A sign-out from the main window: the player window is told.
  expectValue(main().broadcastAuthTokensChanged(std::nullopt, std::nullopt));
  EXPECT_EQ(windows_.window(playerId_)->player->tokenChanges(), 1);

  const QStringList lines = windows_.logLines(playerId_);
  const QString player = QString::number(playerId_);
  const QString main = QString::number(mainId_);
  // Each window writes its lines in its own order; across windows the file's
  // order is the order the writes reached the disk.
  QStringList started = fieldsOfLinesWith(lines, "认证状态广播开始");
  started.sort();
  QStringList expectedStarts({R"({"senderWindowId":)" + player + R"(,"targetCount":1})",
                              R"({"senderWindowId":)" + main + R"(,"targetCount":1})"});
  expectedStarts.sort();
  EXPECT_EQ(started, expectedStarts);
  const QStringList done = fieldsOfLinesWith(lines, "认证状态IPC完成");
  ASSERT_EQ(done.size(), 2);
  const QStringList fromPlayer = done.filter(R"({"senderWindowId":)" + player + ",");
  ASSERT_EQ(fromPlayer.size(), 1);
  EXPECT_TRUE(fromPlayer[0].startsWith(R"({"senderWindowId":)" + player + R"(,"targetWindowId":)" +
                                       main +
                                       R"(,"method":"auth_tokens_changed","success":true,)"
                                       R"("elapsedMs":)"))
      << fromPlayer[0].toStdString();
  EXPECT_EQ(fieldsOfLinesWith(lines, "认证状态广播完成").size(), 2);
  // The tokens themselves never reach the log.
  EXPECT_FALSE(lines.join('\n').contains("\"refresh\""));
}

TEST_F(PlayerWindowRelayTest, BroadcastGoesOnPastFailingTargetsAndNeverFails) {
  const int silent = WindowRegistry::instance().createWindow(QStringLiteral("third"));
  platform::Completion<Json> never;
  WindowRegistry::instance().engine(silent)->setWindowMethodHandler(
      [never](const platform::WindowMethodCall&) -> QCoro::Task<Json> {
        co_return co_await never;
      });
  windows_.window(playerId_)->player->failNext("auth_tokens_changed");

  expectValue(main().broadcastAuthTokensChanged(QStringLiteral("a"), QStringLiteral("r")));

  const QStringList lines = windows_.logLines(mainId_);
  const QString main = QString::number(mainId_);
  EXPECT_EQ(fieldsOfLinesWith(lines, "认证状态广播开始"),
            QStringList({R"({"senderWindowId":)" + main + R"(,"targetCount":2})"}));
  const QStringList failed = fieldsOfLinesWith(lines, "认证状态IPC失败");
  ASSERT_EQ(failed.size(), 2);
  EXPECT_EQ(failed[0], R"({"senderWindowId":)" + main + R"(,"targetWindowId":)" +
                           QString::number(playerId_) +
                           R"(,"method":"auth_tokens_changed","success":false,"timeout":false,)"
                           R"("exceptionType":"StateError"})");
  EXPECT_EQ(failed[1], R"({"senderWindowId":)" + main + R"(,"targetWindowId":)" +
                           QString::number(silent) +
                           R"(,"method":"auth_tokens_changed","success":false,"timeout":true,)"
                           R"("exceptionType":"TimeoutError"})");
  EXPECT_EQ(fieldsOfLinesWith(lines, "认证状态广播完成").size(), 1);
}

TEST(PlayerWindowBroadcastTest, ALoneWindowHasNoTargets) {
  ChannelWindows windows;
  const int main = windows.openMainWindow();
  expectValue(windows.window(main)->service.broadcastAuthTokensChanged(std::nullopt, {}));
  const QStringList lines = windows.logLines(main);
  EXPECT_EQ(
      fieldsOfLinesWith(lines, "认证状态广播开始"),
      QStringList({R"({"senderWindowId":)" + QString::number(main) + R"(,"targetCount":0})"}));
  EXPECT_TRUE(fieldsOfLinesWith(lines, "认证状态IPC完成").isEmpty());
  EXPECT_EQ(fieldsOfLinesWith(lines, "认证状态广播完成").size(), 1);
}

}  // namespace
}  // namespace vorn
