// PlaybackMemoryService over real preference files, in both windows.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "app/qstring_printer.h"
#include "app/services/playback/playback_test_support.h"

namespace vorn {
namespace {

using namespace std::chrono_literals;
using Json = vorn::Json;
using testing::expectFailure;
using testing::expectValue;
using testing::historyEntry;
using testing::valueOf;
using testing::videoIdsOf;

// Both windows signed in, with their playback memory.
struct PlaybackWindows {
  PlaybackWindows() {
    expectValue(windows.main.auth->init());
    expectValue(windows.player.auth->init());
    signIn(QStringLiteral("access-a"));
  }

  AuthSession signIn(const QString& token) {
    expectValue(windows.main.auth->saveTokens(token, token + QStringLiteral("-refresh")));
    expectValue(windows.player.auth->reloadFromStorage(true));
    return owner();
  }

  AuthSession owner() const { return windows.main.auth->currentSession(); }
  PlaybackMemoryService& main() { return *memories.main; }
  PlaybackMemoryService& player() { return *memories.player; }

  Json history(std::optional<AuthSession> reader = {}) {
    return valueOf(main().getHistory(reader ? reader : owner()));
  }
  void add(PlaybackMemoryService& service, const HistoryEntryFields& entry) {
    expectValue(service.addToHistory(entry, owner()));
    clock.advance(1s);
  }
  void store(const std::string& key, const Json& value) {
    ASSERT_TRUE(expectValue(windows.main.preferences->set(key, value)));
  }
  std::optional<Json> stored(const std::string& key) {
    return testing::facadeOf(*windows.main.preferences).get(key);
  }
  std::string key(const char* suffix) {
    return PlaybackMemoryService::key(owner(), QString::fromLatin1(suffix));
  }
  // The store's keys of the playback memory, with their values.
  Json memoryKeys() {
    Json keys = Json::object();
    const Json snapshot = expectValue(windows.main.preferences->snapshot());
    for (const auto& [name, value] : snapshot.items()) {
      if (name.rfind("playback_memory_", 0) == 0) keys[name] = value;
    }
    return keys;
  }

  testing::TwoWindows windows;
  testing::TestClock clock;
  testing::PlaybackMemories memories{windows, clock};
};

qint64 millis(std::chrono::system_clock::time_point time) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
}

HistoryEntryFields withoutSourceCode(HistoryEntryFields entry) {
  entry.sourceCode.reset();
  return entry;
}

HistoryEntryFields withSourceCode(HistoryEntryFields entry, const char* code) {
  entry.sourceCode = QString::fromLatin1(code);
  return entry;
}

TEST(PlaybackMemoryTest, AddKeepsOneEntryPerVideoAndTheEarlierValuesAtTheSamePlace) {
  struct Case {
    const char* name;
    std::vector<HistoryEntryFields> adds;
    QStringList ids;
    qint64 position;
    qint64 duration;
    const char* sourceIndex;
    const char* episodeIndex;
    const char* sourceCode;
  };
  std::vector<HistoryEntryFields> hundredAndOne;
  QStringList newestHundred;
  for (int n = 1; n <= 101; ++n) hundredAndOne.push_back(historyEntry(QString::number(n)));
  for (int n = 101; n >= 2; --n) newestHundred.append(QString::number(n));

  const std::vector<Case> cases = {
      {"same place with 0 keeps the earlier position and duration",
       {historyEntry("v1", 1, 2, 5000, 9000), historyEntry("v1", 1, 2, 0, 0)},
       {"v1"}, 5000, 9000, "1", "2", "lanzhou"},
      {"another episode takes the new values",
       {historyEntry("v1", 1, 2, 5000, 9000), historyEntry("v1", 1, 3, 0, 0)},
       {"v1"}, 0, 0, "1", "3", "lanzhou"},
      {"no source code keeps the earlier one, although the source changed",
       {withSourceCode(historyEntry("v1", 1, 2), "qingyu"),
        withoutSourceCode(historyEntry("v1", 2, 0, 100, 200))},
       {"v1"}, 100, 200, "2", "0", "qingyu"},
      {"no source code and no earlier entry",
       {withoutSourceCode(historyEntry("v1", 0, 0, 100, 200))},
       {"v1"}, 100, 200, "0", "0", ""},
      {"re-adding moves the video to the front",
       {historyEntry("v1"), historyEntry("v2"), historyEntry("v1", 0, 1, 3000, 4000)},
       {"v1", "v2"}, 3000, 4000, "0", "1", "lanzhou"},
      {"a position past the duration is held at the duration",
       {historyEntry("v1", 0, 0, 2980000, 15000)}, {"v1"}, 15000, 15000, "0", "0", "lanzhou"},
      {"an earlier position kept at the same place is held at the new, shorter duration",
       {historyEntry("v1", 0, 0, 2980000, 6120000), historyEntry("v1", 0, 0, 0, 15000)},
       {"v1"}, 15000, 15000, "0", "0", "lanzhou"},
      {"without a duration the position stays",
       {historyEntry("v1", 0, 0, 2980000, 0)}, {"v1"}, 2980000, 0, "0", "0", "lanzhou"},
      {"the 101st video pushes the oldest out",
       hundredAndOne, newestHundred, 60000, 1200000, "0", "0", "lanzhou"},
  };

  PlaybackWindows w;
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    expectValue(w.main().clearHistory(w.owner()));
    for (const HistoryEntryFields& entry : row.adds) w.add(w.main(), entry);
    const Json list = w.history();
    EXPECT_EQ(videoIdsOf(list), row.ids);
    ASSERT_FALSE(list.empty());
    const Json& first = list.front();
    EXPECT_EQ(first["positionMs"], row.position);
    EXPECT_EQ(first["durationMs"], row.duration);
    EXPECT_EQ(first["sourceIndex"], row.sourceIndex);
    EXPECT_EQ(first["episodeIndex"], row.episodeIndex);
    EXPECT_EQ(first["sourceCode"], row.sourceCode);
    EXPECT_EQ(first["watchedAt"], millis(w.clock.now() - 1s)) << "stamped when added";
  }

  // Stored as the JSON text of the list, newest first, in the store file.
  const Json file = w.windows.storeFile();
  const Json stored = Json::parse(file[w.key("history_items")].get<std::string>());
  EXPECT_EQ(stored.size(), 100u);
  EXPECT_EQ(stored.front()["videoId"], "101");
  EXPECT_EQ(stored.front().begin().key(), "videoId") << stored.front().dump();
}

TEST(PlaybackMemoryTest, MergeTakesTheServerUnlessTheLocalEntryChangedOrIsPending) {
  enum class Baseline { same, older, none };
  enum class Wins { local, remote, none };
  struct Case {
    const char* name;
    bool local;
    Baseline baseline;
    bool remote;
    bool pending;
    Wins wins;
  };
  const std::vector<Case> cases = {
      {"changed during the sync", true, Baseline::older, true, false, Wins::local},
      {"changed during the sync, pending", true, Baseline::older, true, true, Wins::local},
      {"deleted during the sync", false, Baseline::same, true, false, Wins::none},
      {"deleted during the sync, pending", false, Baseline::same, true, true, Wins::remote},
      {"untouched and gone from the server", true, Baseline::same, false, false, Wins::none},
      {"untouched and gone from the server, pending", true, Baseline::same, false, true,
       Wins::local},
      {"untouched and changed on the server", true, Baseline::same, true, false, Wins::remote},
      {"untouched and changed on the server, pending", true, Baseline::same, true, true,
       Wins::local},
      {"added locally during the sync", true, Baseline::none, false, false, Wins::local},
  };

  PlaybackWindows w;
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    Json localEntry = {{"videoId", "v1"}, {"title", "本地"}, {"watchedAt", 2000}};
    const Json olderEntry = {{"videoId", "v1"}, {"title", "本地"}, {"watchedAt", 1000}};
    const Json remoteEntry = {{"videoId", "v1"}, {"title", "服务器"}, {"watchedAt", 1500}};
    Json localList = Json::array();
    if (row.local) localList.push_back(localEntry);
    localList.push_back({{"videoId", "kept"}, {"watchedAt", 10}});
    w.store(w.key("history_items"), localList.dump());

    std::map<QString, std::string> baseline;
    if (row.baseline == Baseline::same) baseline["v1"] = localEntry.dump();
    if (row.baseline == Baseline::older) baseline["v1"] = olderEntry.dump();
    Json remote = Json::array();
    if (row.remote) remote.push_back(remoteEntry);
    QSet<QString> pending;
    if (row.pending) pending.insert(QStringLiteral("v1"));

    const int versionBefore = w.main().historyVersion();
    expectValue(w.main().mergeHistorySnapshot(baseline, remote, w.owner(), pending));
    EXPECT_EQ(w.main().historyVersion(), versionBefore + 1);

    const Json list = w.history();
    const auto found = std::find_if(list.begin(), list.end(),
                                    [](const Json& entry) { return entry["videoId"] == "v1"; });
    switch (row.wins) {
      case Wins::local:
        ASSERT_NE(found, list.end());
        EXPECT_EQ(*found, localEntry);
        break;
      case Wins::remote:
        ASSERT_NE(found, list.end());
        EXPECT_EQ(*found, remoteEntry);
        break;
      case Wins::none:
        EXPECT_EQ(found, list.end()) << list.dump();
        break;
    }
    EXPECT_EQ(list.back()["videoId"], "kept") << "a local entry the sync never saw stays";
  }
}

TEST(PlaybackMemoryTest, MergeSortsByWatchTimeKeepsAHundredAndSkipsWhatIsNoEntry) {
  PlaybackWindows w;
  w.store(w.key("history_items"), R"([7, {"videoId": "old", "watchedAt": "3"}])");
  Json remote = Json::array();
  for (int n = 0; n < 120; ++n) {
    remote.push_back({{"videoId", "r" + std::to_string(n)}, {"watchedAt", 100 + n}});
  }
  remote.push_back({{"videoId", "text-time"}, {"watchedAt", "99999"}});
  remote.push_back({{"title", "no id"}, {"watchedAt", 100000}});
  expectValue(w.main().mergeHistorySnapshot({}, remote, w.owner(), {}));

  const QStringList ids = videoIdsOf(w.history());
  ASSERT_EQ(ids.size(), 100);
  EXPECT_EQ(ids.front(), "text-time") << "a stored time in text form counts as its number";
  EXPECT_EQ(ids[1], "r119");
  EXPECT_FALSE(ids.contains("old")) << "the oldest beyond a hundred go";
}

TEST(PlaybackMemoryTest, AStoreThatIsNotTheOwnersIsNeitherReadNorWritten) {
  struct Case {
    const char* name;
    std::function<AuthSession(PlaybackWindows&)> owner;
    bool owns;
  };
  const std::vector<Case> cases = {
      {"the current session", [](PlaybackWindows& w) { return w.owner(); }, true},
      {"another account",
       [](PlaybackWindows& w) {
         return AuthSession{QStringLiteral("someone-else"), w.owner().sessionId};
       },
       false},
      {"another session id",
       [](PlaybackWindows& w) {
         return AuthSession{w.owner().account, QStringLiteral("an-older-session")};
       },
       false},
      {"a store without a session id, read as legacy",
       [](PlaybackWindows& w) {
         const AuthSession current = w.owner();
         expectValue(w.windows.main.preferences->remove("auth_session_id"));
         return current;
       },
       false},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    PlaybackWindows w;
    const AuthSession owner = row.owner(w);
    const Json before = w.memoryKeys();
    for (PlaybackMemoryService* service : {&w.main(), &w.player()}) {
      expectValue(service->savePlayPosition("v1", 1, 2, 30'000, owner));
      expectValue(service->saveLastPlayedInfo("v1", 1, 2, owner));
    }
    expectValue(w.main().addToHistory(historyEntry("v1"), owner));

    const Json ownersHistory = valueOf(w.main().getHistory(owner));
    EXPECT_EQ(ownersHistory.size(), row.owns ? 1u : 0u);
    EXPECT_EQ(valueOf(w.main().getPlayPosition("v1", 1, 2, owner)), row.owns ? 30'000 : 0);
    const PlaybackMemoryService::LastPlayed expected =
        row.owns ? PlaybackMemoryService::LastPlayed{1, 2} : PlaybackMemoryService::LastPlayed{};
    EXPECT_EQ(valueOf(w.player().getLastPlayedInfo("v1", owner)), expected);
    if (!row.owns) {
      EXPECT_EQ(w.memoryKeys(), before) << "nothing written";
    }
  }
}

TEST(PlaybackMemoryTest, PositionsAndLastPlayedValuesThroughThePlayerWindow) {
  PlaybackWindows w;
  const AuthSession owner = w.owner();
  EXPECT_EQ(valueOf(w.player().getLastPlayedInfo("v9", owner)),
            (PlaybackMemoryService::LastPlayed{0, 0}));
  expectValue(w.player().saveLastPlayedInfo("v9", 2, 5, owner));
  EXPECT_EQ(valueOf(w.player().getLastPlayedInfo("v9", owner)),
            (PlaybackMemoryService::LastPlayed{2, 5}));
  expectValue(w.player().saveLastPlayedInfo("v9", 1, 3, owner));
  EXPECT_EQ(valueOf(w.player().getLastPlayedInfo("v9", owner)),
            (PlaybackMemoryService::LastPlayed{1, 3}));
  EXPECT_EQ(w.stored(w.key("episode_v9_2")), Json(5)) << "source 2 keeps its episode";

  expectValue(w.player().savePlayPosition("v9", 1, 3, 42'000, owner));
  EXPECT_EQ(valueOf(w.main().getPlayPosition("v9", 1, 3, owner)), 42'000);
  EXPECT_EQ(valueOf(w.player().getPlayPosition("v9", 1, 3, owner)), 42'000);
  expectValue(w.player().clearPlayPosition("v9", 1, 3, owner));
  EXPECT_EQ(valueOf(w.main().getPlayPosition("v9", 1, 3, owner)), 0);
}

TEST(PlaybackMemoryTest, ThePlayerWindowRelaysHistoryChangesForItsSession) {
  PlaybackWindows w;
  const AuthSession owner = w.owner();
  w.add(w.player(), historyEntry("v1", 0, 4));
  w.add(w.player(), historyEntry("v2"));
  EXPECT_EQ(videoIdsOf(w.history()), (QStringList{"v2", "v1"}));
  EXPECT_EQ(w.history().back()["episodeTitle"], "第5集");
  EXPECT_EQ(valueOf(w.player().getHistory(owner)), w.history()) << "read from a snapshot";
  EXPECT_EQ(w.main().historyVersion(), 2);
  EXPECT_EQ(w.player().historyVersion(), 0) << "only the main window counts";

  expectValue(w.player().removeHistoryItem("v2", owner));
  EXPECT_EQ(videoIdsOf(w.history()), QStringList{"v1"});
  expectFailure<platform::StateError>(w.player().mergeHistorySnapshot({}, Json::array(), owner, {}),
                                      "播放窗口不能直接合并历史记录");

  // A change sent under a session that has since ended is dropped quietly.
  const std::optional<Json> before = w.stored(w.key("history_items"));
  ASSERT_TRUE(expectValue(w.windows.main.auth->clearTokensIfMatch(QStringLiteral("access-a"))));
  expectValue(w.player().addToHistory(historyEntry("late"), owner));
  expectValue(w.player().clearHistory(owner));
  EXPECT_EQ(w.stored(PlaybackMemoryService::key(owner, QStringLiteral("history_items"))), before);

  w.memories.relay->mainWindowOpen = false;
  expectFailure<platform::StateError>(w.player().addToHistory(historyEntry("v3"), w.owner()),
                                      "主窗口不可用");
}

TEST(PlaybackMemoryTest, TheMainWindowCountsEveryHistoryChange) {
  PlaybackWindows w;
  const AuthSession owner = w.owner();
  w.add(w.main(), historyEntry("v1"));
  expectValue(w.main().removeHistoryItem("never-there", owner));
  expectValue(w.main().clearHistory(owner));
  expectValue(w.main().mergeHistorySnapshot({}, Json::array(), owner, {}));
  EXPECT_EQ(w.main().historyVersion(), 4);

  const AuthSession stranger{QStringLiteral("someone-else"), owner.sessionId};
  expectValue(w.main().addToHistory(historyEntry("v1"), stranger));
  expectValue(w.main().clearHistory(stranger));
  EXPECT_EQ(w.main().historyVersion(), 4) << "no change for a store that is not the owner's";
}

TEST(PlaybackMemoryTest, StoredDataThatIsNoListOfEntries) {
  struct Case {
    const char* name;
    Json list;  // stored under "history_items"
    Json marks;  // stored under "history_deleted", when not null
    QStringList read;
    QStringList afterAdd;  // empty: the add fails
    bool removeWorks;
    bool mergeWorks;
  };
  const std::vector<Case> cases = {
      {"not JSON", "[{", nullptr, {}, {"new"}, false, false},
      {"not a list", R"({"videoId": "v1"})", nullptr, {}, {"new"}, false, false},
      {"an element that is no entry", R"([3, {"videoId": "v1", "watchedAt": 1}])", nullptr,
       {"v1"}, {"new", "v1"}, true, true},
      {"deletion marks that are no map", R"([{"videoId": "v1"}])", "[]", {"v1"}, {}, true, true},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    PlaybackWindows w;
    const AuthSession owner = w.owner();
    w.store(w.key("history_items"), row.list);
    if (!row.marks.is_null()) w.store(w.key("history_deleted"), row.marks);
    EXPECT_EQ(videoIdsOf(w.history()), row.read);

    if (row.afterAdd.isEmpty()) {
      expectFailure<platform::FormatError>(w.main().addToHistory(historyEntry("new"), owner),
                                           "历史删除标记格式无效");
    } else {
      w.add(w.main(), historyEntry("new"));
      EXPECT_EQ(videoIdsOf(w.history()), row.afterAdd);
      w.store(w.key("history_items"), row.list);
    }
    const auto removal = testing::waitForOutcome(w.main().removeHistoryItem("v1", owner));
    EXPECT_EQ(!removal.error, row.removeWorks);
    w.store(w.key("history_items"), row.list);
    const auto merge = testing::waitForOutcome(w.main().mergeHistorySnapshot({}, Json::array(), owner, {}));
    EXPECT_EQ(!merge.error, row.mergeWorks);
  }
}

TEST(PlaybackMemoryTest, AStoreThatCannotWriteFailsWithTheHistoryTexts) {
  struct Case {
    const char* name;
    bool markToRemove;
    std::function<QCoro::Task<void>(PlaybackMemoryService&, AuthSession)> operation;
    const char* failure;
  };
  const std::vector<Case> cases = {
      {"add with a deletion mark", true,
       [](PlaybackMemoryService& s, AuthSession o) { return s.addToHistory(historyEntry("v1"), o); },
       "历史删除标记保存失败"},
      {"add", false,
       [](PlaybackMemoryService& s, AuthSession o) { return s.addToHistory(historyEntry("v2"), o); },
       "历史记录保存失败"},
      {"remove", false,
       [](PlaybackMemoryService& s, AuthSession o) { return s.removeHistoryItem("v1", o); },
       "历史记录保存失败"},
      {"clear", false, [](PlaybackMemoryService& s, AuthSession o) { return s.clearHistory(o); },
       "历史记录删除失败"},
      {"merge", false,
       [](PlaybackMemoryService& s, AuthSession o) {
         return s.mergeHistorySnapshot({}, Json::array(), o, {});
       },
       "历史记录保存失败"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    PlaybackWindows w;
    w.add(w.main(), historyEntry("v1"));
    if (row.markToRemove) w.store(w.key("history_deleted"), R"({"v1": 1})");
    testing::breakStoreFile(w.windows.folder.storePath());
    expectFailure<platform::StateError>(row.operation(w.main(), w.owner()), row.failure);
    EXPECT_EQ(videoIdsOf(w.history()), QStringList{"v1"}) << "the store kept its content";
  }
}

}  // namespace
}  // namespace vorn
