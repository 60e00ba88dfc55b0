// When synchronisations run: the full synchronisation, the periodic timer,
// the socket's flushes and the switch.
#include <gtest/gtest.h>

#include <QDateTime>

#include "app/qstring_printer.h"
#include "app/services/session/session_background_services.h"
#include "app/services/sync/sync_test_support.h"
#include "app/window_background_services.h"
#include "support/wait_limit.h"

namespace vorn {
namespace {

using testing::kFavoritesPath;
using testing::kItemPath;
using testing::kPagePath;
using testing::kStatisticsPath;
using namespace std::chrono_literals;
using Json = vorn::Json;
using testing::expectValue;
using testing::historyEntry;
using testing::valueOf;

class CloudSyncScheduleTest : public testing::CloudSyncTest {
 protected:
  std::optional<Json> lastSyncTime(const AuthSession& owner) {
    return stored(owner.key(QStringLiteral("cloud_last_sync_time")).toStdString());
  }
  void switchOff(const AuthSession& owner) {
    ASSERT_TRUE(expectValue(w->windows.main.preferences->set(
        owner.key(QStringLiteral("cloud_sync_enabled")).toStdString(), false)));
  }
};

TEST_F(CloudSyncScheduleTest, AFullSyncRecordsItsTimeOnlyWhenAllThreeSucceeded) {
  struct Case {
    const char* name;
    const char* failingPath;
    QByteArray failingMethod;
    bool succeeds;
  };
  const std::vector<Case> cases = {
      {"all three succeed", nullptr, "", true},
      {"the history fails", kPagePath, "GET", false},
      {"the favourites fail", kFavoritesPath, "GET", false},
      {"the statistics upload is refused", kStatisticsPath, "POST", false},
  };
  int row = 0;
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const AuthSession viewer = signIn(QStringLiteral("viewer%1").arg(++row));
    if (test.failingPath) {
      router->setOverride(test.failingMethod, QString::fromLatin1(test.failingPath),
                          testing::api_reply::failure(500, 500, QStringLiteral("服务器内部错误")));
    }
    const qsizetype statisticsBefore = requestsTo(kStatisticsPath);
    EXPECT_EQ(valueOf(mainSync().fullSync()), test.succeeds);
    EXPECT_GE(requestsTo(kStatisticsPath) - statisticsBefore, 1) << "no step skips the next";
    const auto recorded = lastSyncTime(viewer);
    EXPECT_EQ(recorded.has_value(), test.succeeds);
    if (recorded) {
      const QString text = QString::fromStdString(recorded->get<std::string>());
      EXPECT_FALSE(text.endsWith(u'Z')) << "local time";
      EXPECT_EQ(QDateTime::fromString(text, Qt::ISODateWithMs).toMSecsSinceEpoch(),
                QDateTime::fromMSecsSinceEpoch(1'740'000'000'000).toMSecsSinceEpoch());
    }
    router->clearOverrides();
  }
}

TEST_F(CloudSyncScheduleTest, WithTheSwitchOffNothingSynchronisesButQueueingAndDeletingWork) {
  const AuthSession viewer = signIn("viewer");
  switchOff(viewer);
  EXPECT_FALSE(valueOf(mainSync().isSyncEnabled(viewer)));
  EXPECT_FALSE(valueOf(mainSync().syncWatchHistory()));
  EXPECT_FALSE(valueOf(mainSync().syncFavorites()));
  EXPECT_FALSE(valueOf(mainSync().syncWatchStatistics()));
  EXPECT_FALSE(valueOf(mainSync().fullSync()));
  EXPECT_EQ(requestsTo(kPagePath) + requestsTo(kFavoritesPath) + requestsTo(kStatisticsPath), 0);

  EXPECT_TRUE(valueOf(mainSync().queueWatchHistoryItem(historyEntry("v1"), viewer)));
  expectValue(mainSync().uploadPendingWatchHistory(viewer));
  expectValue(mainSync().addWatchHistoryItem(historyEntry("v2"), viewer));
  EXPECT_EQ(requestsTo(kItemPath), 0) << "no uploads";
  EXPECT_EQ(pendingIds(viewer), (QStringList{"v2", "v1"}));

  expectValue(mainMemory().addToHistory(historyEntry("v3"), viewer));
  EXPECT_TRUE(valueOf(mainSync().deleteWatchHistoryItem("v3")));
  EXPECT_EQ(valueOf(mainMemory().getHistory(viewer)).size(), 0u);
  EXPECT_TRUE(valueOf(mainSync().clearWatchHistory()));
  EXPECT_EQ(pendingIds(viewer), QStringList{});
}

TEST_F(CloudSyncScheduleTest, FlushesRunAtMostOncePerFiveWholeSeconds) {
  signIn("viewer");
  struct Flush {
    const char* name;
    std::function<QCoro::Task<void>(CloudSyncService&)> run;
    const char* path;
  };
  const std::vector<Flush> flushes = {
      {"history", [](CloudSyncService& s) { return s.flushWatchHistory(); }, kPagePath},
      {"favourites", [](CloudSyncService& s) { return s.flushFavorites(); }, kFavoritesPath},
  };
  for (const Flush& flush : flushes) {
    SCOPED_TRACE(flush.name);
    const qsizetype before = requestsTo(flush.path);
    expectValue(flush.run(mainSync()));
    EXPECT_EQ(requestsTo(flush.path) - before, 1);
    clock.advance(4900ms);
    expectValue(flush.run(mainSync()));
    EXPECT_EQ(requestsTo(flush.path) - before, 1) << "4.9 s later: nothing";
    clock.advance(100ms);
    expectValue(flush.run(mainSync()));
    EXPECT_EQ(requestsTo(flush.path) - before, 2) << "5 s later: another";
  }
}

TEST_F(CloudSyncScheduleTest, TheSessionStartsAndStopsThePeriodicSync) {
  // A period no wait comes near: the history sync seen is the start's own,
  // not the first periodic one.
  syncSettings.periodicInterval = 1h;
  restart();
  WindowBackgroundServices background(mainSync());
  w->windows.main.auth->setBackgroundServices(&background);

  w->windows.main.auth->startBackgroundServices();
  EXPECT_FALSE(mainSync().periodicSyncRunning()) << "nothing for a guest";

  signIn("viewer");
  w->windows.main.auth->startBackgroundServices();
  EXPECT_TRUE(mainSync().periodicSyncRunning());
  ASSERT_TRUE(QTest::qWaitFor([&] { return requestsTo(kPagePath) == 1; }, testing::kWaitLimitMs))
      << "a history sync at once";
  EXPECT_EQ(requestsTo(kFavoritesPath), 0) << "the first full sync waits one period";

  ASSERT_TRUE(expectValue(
      w->windows.main.auth->clearTokensIfMatch(accessTokens.at(QStringLiteral("viewer")))));
  EXPECT_FALSE(mainSync().periodicSyncRunning());
  w->windows.main.auth->setBackgroundServices(nullptr);
}

TEST_F(CloudSyncScheduleTest, ThePeriodicSyncRunsEveryPeriodUntilTheSessionEnds) {
  syncSettings.periodicInterval = 200ms;
  restart();
  WindowBackgroundServices background(mainSync());
  w->windows.main.auth->setBackgroundServices(&background);
  signIn("viewer");
  w->windows.main.auth->startBackgroundServices();
  ASSERT_TRUE(QTest::qWaitFor([&] { return requestsTo(kStatisticsPath) >= 4; }, testing::kWaitLimitMs))
      << "full syncs every period";

  ASSERT_TRUE(expectValue(
      w->windows.main.auth->clearTokensIfMatch(accessTokens.at(QStringLiteral("viewer")))));
  EXPECT_FALSE(mainSync().periodicSyncRunning());
  QTest::qWait(50);
  const qsizetype afterStop = requestsTo(kFavoritesPath);
  QTest::qWait(300);
  EXPECT_EQ(requestsTo(kFavoritesPath), afterStop);
  w->windows.main.auth->setBackgroundServices(nullptr);
}

TEST_F(CloudSyncScheduleTest, ASignInInTheWindowAlsoRunsAFullSyncAtOnce) {
  // A period no wait comes near: a full sync within the wait is the sign-in's own.
  syncSettings.periodicInterval = 1h;
  restart();
  WindowBackgroundServices background(mainSync());
  const AuthSession viewer = signIn("viewer");
  background.startAfterSignIn();
  EXPECT_TRUE(mainSync().periodicSyncRunning());
  ASSERT_TRUE(QTest::qWaitFor([&] { return requestsTo(kStatisticsPath) >= 1; }, testing::kWaitLimitMs))
      << "the full sync does not wait one period";
  EXPECT_GE(requestsTo(kFavoritesPath), 1);
  EXPECT_TRUE(QTest::qWaitFor([&] { return lastSyncTime(viewer).has_value(); }, testing::kWaitLimitMs));
  background.stop();
  EXPECT_FALSE(mainSync().periodicSyncRunning());
}

}  // namespace
}  // namespace vorn
