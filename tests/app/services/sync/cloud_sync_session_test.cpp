// Synchronisation across sign-outs and restarts: what one account's work
// writes never reaches another account, and nothing written is lost.
#include <gtest/gtest.h>

#include <utility>

#include "app/qstring_printer.h"
#include "app/services/playback/local_watch_history.h"
#include "app/services/playback/playback_exit_sync_service.h"
#include "app/services/sync/sync_test_support.h"
#include "platform/async/fire_and_forget.h"
#include "support/wait_limit.h"

namespace vorn {
namespace {

using testing::kItemPath;
using testing::kPagePath;
using namespace std::chrono_literals;
using Json = vorn::Json;
using testing::expectValue;
using testing::historyEntry;
using testing::valueOf;
using testing::videoIdsOf;

// The main window's local history with a step the test runs right before
// the baseline read or the merge.
class HookedHistory final : public LocalWatchHistory {
 public:
  using Hook = std::function<QCoro::Task<void>()>;

  explicit HookedHistory(LocalWatchHistory& history) : history_(history) {}

  Hook beforeBaseline;
  Hook beforeMerge;

  QCoro::Task<Json> getHistory(std::optional<AuthSession> owner) override {
    const Hook hook = std::exchange(beforeBaseline, nullptr);
    if (hook) co_await hook();
    co_return co_await history_.getHistory(owner);
  }
  QCoro::Task<void> removeHistoryItem(QString videoId, AuthSession owner) override {
    return history_.removeHistoryItem(std::move(videoId), std::move(owner));
  }
  QCoro::Task<void> clearHistory(AuthSession owner) override {
    return history_.clearHistory(std::move(owner));
  }
  QCoro::Task<void> mergeHistorySnapshot(std::map<QString, std::string> baseline, Json remote,
                                         AuthSession owner, QSet<QString> pending) override {
    const Hook hook = std::exchange(beforeMerge, nullptr);
    if (hook) co_await hook();
    co_await history_.mergeHistorySnapshot(std::move(baseline), std::move(remote),
                                           std::move(owner), std::move(pending));
  }

 private:
  LocalWatchHistory& history_;
};

enum class WaitPoint { baselineRead, itemUpload, pageFetch, merge };

std::string waitPointName(const ::testing::TestParamInfo<WaitPoint>& info) {
  switch (info.param) {
    case WaitPoint::baselineRead:
      return "BaselineRead";
    case WaitPoint::itemUpload:
      return "ItemUpload";
    case WaitPoint::pageFetch:
      return "PageFetch";
    case WaitPoint::merge:
      return "Merge";
  }
  return "Unknown";
}

class SignOutRaceTest : public testing::CloudSyncTest,
                        public ::testing::WithParamInterface<WaitPoint> {
 protected:
  // The main window signs A out and B in; the player window follows.
  QCoro::Task<void> switchToB() {
    co_await w->windows.main.auth->clearTokensIfMatch(accessTokens.at(QStringLiteral("a")));
    const testing::TokenPair tokens = catalogue->accounts().issueTokens(userIds.at(QStringLiteral("b")));
    accessTokens[QStringLiteral("b")] = tokens.accessToken;
    co_await w->windows.main.auth->saveTokens(tokens.accessToken, tokens.refreshToken);
    co_await w->windows.player.auth->reloadFromStorage(true);
    keysOfAAtSwitch = keysNaming(a);
    switched = true;
  }

  // Runs the switch once, when the fake service receives `path`; the reply
  // waits meanwhile.
  void switchWhenRequested(const QByteArray& method, const char* path) {
    const QString route = QString::fromLatin1(path);
    router->setDelay(method, route, 600ms);
    sealed.setHandler(method, route, [this](const testing::RecordedRequest& request) {
      if (!switchStarted) {
        switchStarted = true;
        platform::fireAndForget(switchToB());
      }
      return router->handle(request);
    });
  }

  // The store's values under keys that name the account.
  Json keysNaming(const AuthSession& owner) {
    const std::string encoded = owner.key(QString()).mid(1).toStdString();
    Json keys = Json::object();
    const Json snapshot = expectValue(w->windows.main.preferences->snapshot());
    for (const auto& [name, value] : snapshot.items()) {
      if (name.find(encoded) != std::string::npos) keys[name] = value;
    }
    return keys;
  }

  AuthSession a;
  AuthSession b;
  Json keysOfAAtSwitch;
  bool switchStarted = false;
  bool switched = false;
};

TEST_P(SignOutRaceTest, NothingOfTheOldAccountReachesTheNewOne) {
  // B exists on the service; its session comes with the switch.
  signIn(QStringLiteral("b"));
  b = owner();
  a = signIn(QStringLiteral("a"));
  ASSERT_NE(a.account, b.account);

  // A's data before the race: local history, a server entry, a pending item.
  for (const char* id : {"a1", "a2"}) expectValue(mainMemory().addToHistory(historyEntry(id), a));
  ASSERT_FALSE(catalogue->sync().putHistory(userIds.at("a"), serverItem("a3")));
  EXPECT_TRUE(valueOf(mainSync().queueWatchHistoryItem(historyEntry("a4"), a)));

  HookedHistory hooked(mainMemory());
  CloudSyncService raceSync({.preferences = w->windows.main.preferences.get(),
                             .auth = w->windows.main.auth.get(),
                             .api = w->mainApi->api.get(),
                             .history = &hooked},
                            syncSettings);
  const auto switchHook = [this]() -> QCoro::Task<void> { return switchToB(); };
  switch (GetParam()) {
    case WaitPoint::baselineRead:
      hooked.beforeBaseline = switchHook;
      break;
    case WaitPoint::itemUpload:
      switchWhenRequested("POST", kItemPath);
      break;
    case WaitPoint::pageFetch:
      switchWhenRequested("GET", kPagePath);
      break;
    case WaitPoint::merge:
      hooked.beforeMerge = switchHook;
      break;
  }
  if (GetParam() != WaitPoint::itemUpload) router->setDelay("POST", QString::fromLatin1(kItemPath), 200ms);

  // The main window synchronises A while the player window relays A's
  // entries and uploads.
  auto sync = raceSync.syncWatchHistory(a);
  auto relayedEntry = playerMemory().addToHistory(historyEntry("a5"), a);
  auto playerUpload = playerSync().addWatchHistoryItem(historyEntry("a5"), a);
  auto playerPosition = playerMemory().savePlayPosition("a5", 0, 0, 5000, a);
  EXPECT_FALSE(expectValue(std::move(sync)));
  testing::waitForOutcome(std::move(relayedEntry));
  testing::waitForOutcome(std::move(playerUpload));
  testing::waitForOutcome(std::move(playerPosition));
  ASSERT_TRUE(QTest::qWaitFor([&] { return switched; }, testing::kWaitLimitMs));
  QTest::qWait(100);  // replies still on their way

  b = owner();
  EXPECT_EQ(keysNaming(a), keysOfAAtSwitch) << "nothing written for A after its sign-out";
  EXPECT_EQ(keysNaming(b), Json::object()) << "nothing of A under B's keys";
  EXPECT_TRUE(serverHistoryIds("b").isEmpty());

  // B's own synchronisation starts clean.
  EXPECT_TRUE(valueOf(mainSync().fullSync()));
  EXPECT_TRUE(valueOf(playerSync().syncWatchStatistics()));
  EXPECT_EQ(valueOf(mainMemory().getHistory(b)), Json::array());
  EXPECT_TRUE(pendingIds(b).isEmpty());
  EXPECT_TRUE(serverHistoryIds("b").isEmpty());
  const Json statistics = storedJson(b, "cloud_watch_stats");
  EXPECT_EQ(statistics["unique_video_ids"], Json::array()) << statistics.dump();
}

INSTANTIATE_TEST_SUITE_P(AtEachWaitPoint, SignOutRaceTest,
                         ::testing::Values(WaitPoint::baselineRead, WaitPoint::itemUpload,
                                           WaitPoint::pageFetch, WaitPoint::merge),
                         waitPointName);

class CloudSyncRestartTest : public testing::CloudSyncTest {};

QCoro::Task<void> savePosition(PlaybackMemoryService& memory, AuthSession owner) {
  co_await memory.savePlayPosition("p1", 0, 2, 61'000, owner);
}

TEST_F(CloudSyncRestartTest, EverythingWrittenReadsBackAndPendingItemsGoOutLater) {
  const AuthSession viewer = signIn(QStringLiteral("viewer"));
  router->setOverride("POST", QString::fromLatin1(kItemPath),
                      testing::api_reply::failure(503, 503, QStringLiteral("服务暂不可用")));

  expectValue(mainMemory().addToHistory(historyEntry("m1"), viewer));
  clock.advance(1s);
  expectValue(playerMemory().addToHistory(historyEntry("p1", 0, 2), viewer));
  expectValue(mainMemory().savePlayPosition("m1", 1, 0, 30'000, viewer));
  expectValue(playerMemory().saveLastPlayedInfo("p1", 0, 2, viewer));
  expectValue(playerSync().addWatchHistoryItem(historyEntry("p1", 0, 2), viewer));
  EXPECT_TRUE(valueOf(playerSync().queueWatchHistoryItem(historyEntry("p2"), viewer)));
  EXPECT_TRUE(valueOf(mainSync().addFavorite("f1", "雾港来信", "f1.png", "电影")));
  EXPECT_EQ(serverHistoryIds("viewer"), QStringList{}) << "the service did not take them";

  PlaybackExitSyncService playerExit(*w->windows.player.preferences);
  int page = 0;
  PlaybackMemoryService& player = playerMemory();
  playerExit.setActivePlaybackSaver(&page, [&player, viewer] { return savePosition(player, viewer); });
  expectValue(playerExit.syncCurrentPlayback());
  expectValue(PlaybackExitSyncService(*w->windows.main.preferences).syncCurrentPlayback());

  restart();
  EXPECT_EQ(owner(), viewer) << "the same session after the restart";
  EXPECT_EQ(videoIdsOf(valueOf(mainMemory().getHistory(viewer))), (QStringList{"p1", "m1"}));
  EXPECT_EQ(valueOf(playerMemory().getPlayPosition("p1", 0, 2, viewer)), 61'000);
  EXPECT_EQ(valueOf(mainMemory().getPlayPosition("m1", 1, 0, viewer)), 30'000);
  EXPECT_EQ(valueOf(playerMemory().getLastPlayedInfo("p1", viewer)),
            (PlaybackMemoryService::LastPlayed{0, 2}));
  EXPECT_EQ(pendingIds(viewer), (QStringList{"p2", "p1"}));
  const Json favorites = valueOf(mainSync().getFavorites());
  ASSERT_EQ(favorites.size(), 1u);
  EXPECT_EQ(favorites.front()["title"], "雾港来信");

  router->clearOverrides();
  EXPECT_TRUE(valueOf(mainSync().syncWatchHistory()));
  EXPECT_EQ(serverHistoryIds("viewer").size(), 2);
  EXPECT_EQ(pendingIds(viewer), QStringList{});
  QStringList synced = videoIdsOf(valueOf(mainMemory().getHistory(viewer)));
  synced.sort();
  EXPECT_EQ(synced, (QStringList{"p1", "p2"}))
      << "the service's history; m1, never uploaded and untouched, follows the service";
}

}  // namespace
}  // namespace vorn
