// The watch history's pending uploads and synchronisation against the
// service's catalogue.
#include <gtest/gtest.h>

#include <vector>

#include "app/qstring_printer.h"
#include "app/services/sync/sync_test_support.h"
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

class CloudSyncHistoryTest : public testing::CloudSyncTest {};

TEST_F(CloudSyncHistoryTest, ARefusedItemStaysPendingAndTheSyncGivesFalse) {
  const AuthSession viewer = signIn("viewer");
  catalogue->sync().faults().refusedHistoryUploads = {QStringLiteral("v2")};
  EXPECT_TRUE(valueOf(mainSync().queueWatchHistoryItem(historyEntry("v1"), viewer)));
  EXPECT_TRUE(valueOf(mainSync().queueWatchHistoryItem(historyEntry("v2"), viewer)));
  EXPECT_EQ(pendingIds(viewer), (QStringList{"v2", "v1"})) << "newest first, stored whole";

  EXPECT_FALSE(valueOf(mainSync().syncWatchHistory()));
  EXPECT_EQ(serverHistoryIds("viewer"), QStringList{"v1"});
  EXPECT_EQ(pendingIds(viewer), QStringList{"v2"});
  const QStringList local = videoIdsOf(valueOf(mainMemory().getHistory(viewer)));
  EXPECT_TRUE(local.contains("v1")) << "the merge ran: the uploaded item came back";

  catalogue->sync().faults().refusedHistoryUploads.clear();
  EXPECT_TRUE(valueOf(mainSync().syncWatchHistory()));
  EXPECT_EQ(pendingIds(viewer), QStringList{});
  EXPECT_EQ(serverHistoryIds("viewer").size(), 2);

  const Json uploaded = bodyOf(requests(kItemPath).back());
  EXPECT_EQ(uploaded["vodId"], "v2");
  EXPECT_EQ(uploaded["vodType"], 2) << "电视剧";
  EXPECT_EQ(uploaded["progress"], 60);
  EXPECT_EQ(uploaded["duration"], 1200);
  EXPECT_EQ(uploaded["lastWatchTime"], "2025-02-19T21:20:00.000Z");
}

TEST_F(CloudSyncHistoryTest, AnItemQueuedDuringARunWaitsAndGoesWithTheNextRun) {
  const AuthSession viewer = signIn("viewer");
  EXPECT_TRUE(valueOf(mainSync().queueWatchHistoryItem(historyEntry("v1"), viewer)));
  router->setDelay("POST", QString::fromLatin1(kItemPath), 300ms);

  auto run = mainSync().uploadPendingWatchHistory(viewer);
  ASSERT_TRUE(QTest::qWaitFor([&] { return requestsTo(kItemPath) == 1; }, testing::kWaitLimitMs));
  auto queued = mainSync().queueWatchHistoryItem(historyEntry("v2"), viewer);
  expectValue(std::move(run));
  EXPECT_EQ(requestsTo(kItemPath), 1) << "the run did not take the item queued meanwhile";
  EXPECT_TRUE(expectValue(std::move(queued)));
  EXPECT_EQ(pendingIds(viewer), QStringList{"v2"});

  expectValue(mainSync().uploadPendingWatchHistory(viewer));
  ASSERT_EQ(requestsTo(kItemPath), 2);
  EXPECT_EQ(bodyOf(requests(kItemPath).back())["vodId"], "v2");
  EXPECT_EQ(pendingIds(viewer), QStringList{});
}

TEST_F(CloudSyncHistoryTest, SyncsAtTheSameTimeShareOneRun) {
  const AuthSession viewer = signIn("viewer");
  putServerHistory("viewer", 3);
  auto first = mainSync().syncWatchHistory();
  auto second = mainSync().syncWatchHistory(viewer);
  EXPECT_TRUE(expectValue(std::move(first)));
  EXPECT_TRUE(expectValue(std::move(second)));
  EXPECT_EQ(requestsTo(kPagePath), 1);
  EXPECT_EQ(videoIdsOf(valueOf(mainMemory().getHistory(viewer))),
            (QStringList{"s2", "s1", "s0"}));
}

TEST_F(CloudSyncHistoryTest, TheServersHistoryIsReadPageByPageAndNoFurtherThanNeeded) {
  struct Case {
    const char* name;
    int items;
    std::function<void(testing::CloudSyncTest&)> fault;
    qsizetype pages;
    bool synced;
    int localEntries;
  };
  const auto noFault = [](testing::CloudSyncTest&) {};
  const std::vector<Case> cases = {
      {"exactly 100: the second page is empty", 100, noFault, 2, true, 100},
      {"250: three pages, 100 kept locally", 250, noFault, 3, true, 100},
      {"a server that ignores the page: stops at a page without new videos", 150,
       [](testing::CloudSyncTest& test) { test.catalogue->sync().faults().historyIgnoresPage = true; },
       2, true, 100},
      {"a server that never ends: stops after 20 pages", 0,
       [](testing::CloudSyncTest& test) {
         auto pagesServed = std::make_shared<int>(0);
         test.router->setOverride("GET", QString::fromLatin1(kPagePath),
                                  [pagesServed](const testing::RecordedRequest&) {
                                    Json items = Json::array();
                                    const int page = ++*pagesServed;
                                    for (int n = 0; n < 100; ++n) {
                                      items.push_back(serverItem(
                                          QStringLiteral("p%1-%2").arg(page).arg(n), n));
                                    }
                                    return testing::api_reply::ok(Json{{"items", items}});
                                  });
       },
       20, true, 100},
      {"a failing page ends the sync with false", 250,
       [](testing::CloudSyncTest& test) { test.catalogue->sync().faults().failingHistoryPage = 2; },
       2, false, 0},
  };
  int row = 0;
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const QString name = QStringLiteral("viewer%1").arg(++row);
    const AuthSession viewer = signIn(name);
    putServerHistory(name, test.items);
    test.fault(*this);
    const qsizetype before = requestsTo(kPagePath);

    EXPECT_EQ(valueOf(mainSync().syncWatchHistory()), test.synced);
    EXPECT_EQ(requestsTo(kPagePath) - before, test.pages);
    EXPECT_EQ(valueOf(mainMemory().getHistory(viewer)).size(), std::size_t(test.localEntries));

    router->clearOverrides();
    catalogue->sync().faults() = {};
  }
}

TEST_F(CloudSyncHistoryTest, QueueingKeepsOneItemPerVideoAndNeedsSomethingToResume) {
  EXPECT_FALSE(valueOf(mainSync().queueWatchHistoryItem(historyEntry("v1"), owner())))
      << "a guest queues nothing";
  const AuthSession viewer = signIn("viewer");
  EXPECT_FALSE(valueOf(mainSync().queueWatchHistoryItem(historyEntry("v1", 0, 0, 0, 0), viewer)));
  EXPECT_EQ(pendingIds(viewer), QStringList{});

  EXPECT_TRUE(valueOf(playerSync().queueWatchHistoryItem(historyEntry("v1", 0, 1), viewer)));
  EXPECT_TRUE(valueOf(playerSync().queueWatchHistoryItem(historyEntry("v2"), viewer)));
  EXPECT_TRUE(valueOf(playerSync().queueWatchHistoryItem(historyEntry("v1", 0, 2), viewer)));
  EXPECT_EQ(pendingIds(viewer), (QStringList{"v1", "v2"})) << "relayed from the player window";
  EXPECT_EQ(storedJson(viewer, "cloud_pending_history_items").front()["episodeIndex"], "2");
}

TEST_F(CloudSyncHistoryTest, DeletingAndClearingReachTheServerThePendingListAndTheLocalHistory) {
  // Without a token only the local history changes.
  const AuthSession guest = owner();
  expectValue(mainMemory().addToHistory(historyEntry("g1"), guest));
  EXPECT_TRUE(valueOf(mainSync().deleteWatchHistoryItem("g1")));
  EXPECT_EQ(valueOf(mainMemory().getHistory(guest)).size(), 0u);
  EXPECT_EQ(requestsTo(kItemPath), 0);

  const AuthSession viewer = signIn("viewer");
  for (const char* id : {"v1", "v2", "v3"}) {
    expectValue(mainMemory().addToHistory(historyEntry(id), viewer));
    expectValue(mainSync().addWatchHistoryItem(historyEntry(id), viewer));
  }
  EXPECT_EQ(serverHistoryIds("viewer").size(), 3);
  catalogue->sync().faults().refusedHistoryUploads = {QStringLiteral("v4")};
  EXPECT_TRUE(valueOf(mainSync().queueWatchHistoryItem(historyEntry("v4"), viewer)));

  EXPECT_TRUE(valueOf(mainSync().deleteWatchHistoryItem("v4")));
  EXPECT_EQ(pendingIds(viewer), QStringList{}) << "a deleted video is no longer pending";
  EXPECT_TRUE(valueOf(mainSync().deleteWatchHistoryItem("v2")));
  EXPECT_FALSE(serverHistoryIds("viewer").contains("v2"));
  EXPECT_EQ(videoIdsOf(valueOf(mainMemory().getHistory(viewer))), (QStringList{"v3", "v1"}));

  router->setOverride("DELETE", QStringLiteral("/api/sync/watch_history/clear"),
                      testing::api_reply::failure(500, 500, QStringLiteral("服务器内部错误")));
  EXPECT_FALSE(valueOf(mainSync().clearWatchHistory()));
  EXPECT_EQ(valueOf(mainMemory().getHistory(viewer)).size(), 2u) << "refused: nothing local goes";
  router->clearOverrides();
  EXPECT_TRUE(valueOf(mainSync().clearWatchHistory()));
  EXPECT_EQ(valueOf(mainMemory().getHistory(viewer)).size(), 0u);
  EXPECT_EQ(serverHistoryIds("viewer"), QStringList{});
}

TEST_F(CloudSyncHistoryTest, ThePlayerWindowUploadsButLeavesTheMergeToTheMainWindow) {
  const AuthSession viewer = signIn("viewer");
  expectValue(playerSync().addWatchHistoryItem(historyEntry("v1"), viewer));
  // The main window uploads on the player window's request, without it waiting.
  ASSERT_TRUE(QTest::qWaitFor([&] { return pendingIds(viewer).isEmpty(); }, testing::kWaitLimitMs));
  EXPECT_EQ(serverHistoryIds("viewer"), QStringList{"v1"});
  EXPECT_FALSE(valueOf(playerSync().syncWatchHistory())) << "its merge is refused";
  EXPECT_TRUE(valueOf(mainSync().syncWatchHistory()));

  const Json local = valueOf(mainSync().getHistory());
  ASSERT_EQ(local.size(), 1u);
  EXPECT_EQ(local.front()["title"], "影片 v1");
  EXPECT_EQ(local.front()["type"], "电视剧");
  EXPECT_EQ(local.front()["episodeTitle"], "第1集");
  EXPECT_EQ(local.front()["positionMs"], 60'000);
}

TEST_F(CloudSyncHistoryTest, AnItemThePlayerWindowCouldNotUploadOutlivesMainWindowChanges) {
  const AuthSession viewer = signIn("viewer");
  // The main window has read the (empty) list before.
  EXPECT_TRUE(valueOf(mainSync().syncWatchHistory()));
  catalogue->sync().faults().refusedHistoryUploads = {QStringLiteral("p1")};
  expectValue(playerMemory().addToHistory(historyEntry("p1"), viewer));
  expectValue(playerSync().addWatchHistoryItem(historyEntry("p1"), viewer));
  EXPECT_EQ(pendingIds(viewer), QStringList{"p1"});

  EXPECT_TRUE(valueOf(mainSync().queueWatchHistoryItem(historyEntry("m1"), viewer)));
  EXPECT_EQ(pendingIds(viewer), (QStringList{"m1", "p1"}));
  EXPECT_FALSE(valueOf(mainSync().syncWatchHistory()));
  EXPECT_EQ(pendingIds(viewer), QStringList{"p1"});
  EXPECT_TRUE(videoIdsOf(valueOf(mainMemory().getHistory(viewer))).contains("p1"));

  catalogue->sync().faults().refusedHistoryUploads.clear();
  EXPECT_TRUE(valueOf(mainSync().syncWatchHistory()));
  EXPECT_EQ(pendingIds(viewer), QStringList{});
  EXPECT_TRUE(serverHistoryIds("viewer").contains("p1"));
  EXPECT_TRUE(videoIdsOf(valueOf(mainMemory().getHistory(viewer))).contains("p1"));
}

TEST_F(CloudSyncHistoryTest, ASyncKeepsWhatNeverReachedTheServiceAndDropsWhatWasDeletedThere) {
  const AuthSession viewer = signIn("viewer");
  ASSERT_FALSE(catalogue->sync().putHistory(userIds.at("viewer"), serverItem("s1")));
  EXPECT_TRUE(valueOf(mainSync().syncWatchHistory())) << "s1 is now known to be on the service";
  // Written locally, but no upload queued: the program was killed in between.
  expectValue(mainMemory().addToHistory(historyEntry("local1"), viewer));
  // Queued for upload, the service refuses it, and the local entry is missing.
  catalogue->sync().faults().refusedHistoryUploads = {QStringLiteral("q1")};
  EXPECT_TRUE(valueOf(mainSync().queueWatchHistoryItem(historyEntry("q1", 0, 4), viewer)));
  // Deleted on another device.
  catalogue->sync().removeHistory(userIds.at("viewer"), QStringLiteral("s1"));

  EXPECT_FALSE(valueOf(mainSync().syncWatchHistory())) << "q1 is still pending";
  const Json local = valueOf(mainMemory().getHistory(viewer));
  QStringList ids = videoIdsOf(local);
  ids.sort();
  EXPECT_EQ(ids, (QStringList{"local1", "q1"}));
  for (const Json& entry : local) {
    if (entry["videoId"] == "q1") {
      EXPECT_EQ(entry["episodeIndex"], "4") << "from the pending item";
    }
  }

  EXPECT_FALSE(valueOf(mainSync().syncWatchHistory())) << "the same on the next start";
  ids = videoIdsOf(valueOf(mainMemory().getHistory(viewer)));
  ids.sort();
  EXPECT_EQ(ids, (QStringList{"local1", "q1"}));
}

// The service keeps what it is given, a progress past the end included; the
// local history holds nothing beyond a known duration.
TEST_F(CloudSyncHistoryTest, AServiceEntryPastItsDurationIsStoredAtItsEnd) {
  const AuthSession viewer = signIn("viewer");
  struct Case {
    const char* videoId;
    int progress;
    int duration;
    qint64 positionMs;
  };
  const Case cases[] = {
      {"past", 2980, 50, 50000},
      {"atEnd", 50, 50, 50000},
      {"within", 49, 50, 49000},
      {"unknownDuration", 2980, 0, 2980000},
  };
  for (const Case& c : cases) {
    Json item = serverItem(QString::fromLatin1(c.videoId));
    item["progress"] = c.progress;
    item["duration"] = c.duration;
    ASSERT_FALSE(catalogue->sync().putHistory(userIds.at("viewer"), item));
  }
  EXPECT_TRUE(valueOf(mainSync().syncWatchHistory()));

  const Json local = valueOf(mainMemory().getHistory(viewer));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.videoId);
    Json stored;
    for (const Json& entry : local) {
      if (entry["videoId"] == c.videoId) stored = entry;
    }
    ASSERT_TRUE(stored.is_object()) << local.dump();
    EXPECT_EQ(stored["positionMs"], c.positionMs);
    EXPECT_EQ(stored["durationMs"], qint64(c.duration) * 1000);
  }
}

TEST_F(CloudSyncHistoryTest, ThePlayerWindowsSavesNeverUndoTheMainWindowsDeletionsClearsAndUploads) {
  const AuthSession viewer = signIn("viewer");
  catalogue->sync().faults().refusedHistoryUploads = {QStringLiteral("p1"), QStringLiteral("p2")};
  for (const char* id : {"p1", "p2"}) {
    EXPECT_TRUE(valueOf(playerSync().queueWatchHistoryItem(historyEntry(id), viewer)));
  }
  catalogue->sync().faults().refusedHistoryUploads.clear();
  // Calls from the player window take a while to reach the main window.
  w->windows.relay->writeDelay = 300ms;
  w->memories->relay->callDelay = 300ms;

  // A save on its way while the main window uploads what is pending and deletes p2.
  auto save = playerSync().queueWatchHistoryItem(historyEntry("p3"), viewer);
  EXPECT_TRUE(valueOf(mainSync().deleteWatchHistoryItem("p2")));
  EXPECT_TRUE(expectValue(std::move(save)));
  EXPECT_FALSE(pendingIds(viewer).contains("p2")) << "the deleted video is not uploaded again";
  EXPECT_FALSE(pendingIds(viewer).contains("p1")) << "uploaded by the deletion";

  // A save on its way while the main window clears the history.
  auto late = playerSync().queueWatchHistoryItem(historyEntry("p4"), viewer);
  EXPECT_TRUE(valueOf(mainSync().clearWatchHistory()));
  EXPECT_TRUE(expectValue(std::move(late)));
  EXPECT_FALSE(pendingIds(viewer).contains("p3")) << "cleared, not uploaded again";

  expectValue(playerSync().uploadPendingWatchHistory(viewer));
  ASSERT_TRUE(QTest::qWaitFor([&] { return pendingIds(viewer).isEmpty(); }, testing::kWaitLimitMs));
  EXPECT_TRUE(valueOf(mainSync().syncWatchHistory()));
  for (const QString& id : {QStringLiteral("p1"), QStringLiteral("p2"), QStringLiteral("p3")}) {
    EXPECT_FALSE(serverHistoryIds("viewer").contains(id)) << id.toStdString();
    EXPECT_FALSE(videoIdsOf(valueOf(mainMemory().getHistory(viewer))).contains(id))
        << id.toStdString();
  }
}

}  // namespace
}  // namespace vorn
