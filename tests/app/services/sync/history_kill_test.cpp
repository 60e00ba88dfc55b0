// Watch history across a kill: a child process plays and saves through both
// windows' services over a real store file until it is killed with SIGKILL at
// a random moment; every entry it reported as written must be in the local
// history after the next start's synchronisation.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QTimer>
#include <cstdio>
#include <iostream>
#include <random>

#include "app/qstring_printer.h"
#include "app/services/sync/sync_test_support.h"

namespace vorn {
namespace {

using namespace std::chrono_literals;
using testing::expectValue;
using testing::historyEntry;
using testing::valueOf;
using testing::videoIdsOf;

constexpr const char* kFolderVariable = "VORN_HISTORY_KILL_FOLDER";
constexpr const char* kConfigVariable = "VORN_HISTORY_KILL_CONFIG_URL";
constexpr const char* kRoundVariable = "VORN_HISTORY_KILL_ROUND";
constexpr int kSavesPerRound = 10;

QString killedVideoId(int round, int save) { return QStringLiteral("r%1-%2").arg(round).arg(save); }

void reportToParent(const QString& line) {
  std::cout << line.toStdString() << std::endl;
  std::fflush(stdout);
}

// The child: the program's two windows over the parent's folder and service.
// Each save is what the detail page does at a position report: the resume
// position, the local entry (reported once it is on disk), the pending
// upload and the upload. The start-up synchronisation runs alongside.
TEST(HistoryKillChild, PlaysAndSavesUntilKilled) {
  const QString folder = qEnvironmentVariable(kFolderVariable);
  if (folder.isEmpty()) GTEST_SKIP() << "started by HistoryKillTest only";
  const int round = qEnvironmentVariableIntValue(kRoundVariable);
  BuildSettings::Values values = BuildSettings::compiledValues();
  values.configUrl = qEnvironmentVariable(kConfigVariable);
  const BuildSettings settings(values);
  testing::TestClock clock;
  clock.advance(std::chrono::hours(round));
  testing::SyncWindows w(folder, settings, clock, CloudSyncSettings{});
  const AuthSession owner = w.windows.main.auth->currentSession();
  ASSERT_NE(owner.account, QStringLiteral("guest"));

  auto startup = w.mainSync->syncWatchHistory(owner);
  reportToParent(QStringLiteral("READY"));
  PlaybackMemoryService& player = *w.memories->player;
  for (int save = 0; save < kSavesPerRound; ++save) {
    const QString id = killedVideoId(round, save);
    const HistoryEntryFields entry = historyEntry(id, 0, 0, 10'000 + save * 1000);
    expectValue(player.savePlayPosition(id, 0, 0, *entry.positionMs, owner));
    expectValue(player.addToHistory(entry, owner));
    reportToParent(QStringLiteral("WRITTEN ") + id);
    static_cast<void>(valueOf(w.playerSync->queueWatchHistoryItem(entry, owner)));
    expectValue(w.playerSync->uploadPendingWatchHistory(owner));
    clock.advance(1s);
    QTest::qWait(5);
  }
  reportToParent(QStringLiteral("DONE"));
  QTest::qWait(60'000);  // the parent kills it before
}

class HistoryKillTest : public testing::CloudSyncTest {
 protected:
  // Runs one child and kills it `delay` after it reported the save `killAt`
  // as written (or after it reported all of them); gives the videos it
  // reported as written.
  QStringList playAndKill(int round, int killAt, std::chrono::milliseconds delay) {
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kFolderVariable), folder.path());
    environment.insert(QString::fromLatin1(kConfigVariable), service.configUrl());
    environment.insert(QString::fromLatin1(kRoundVariable), QString::number(round));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const QByteArray killLine = "WRITTEN " + killedVideoId(round, killAt).toUtf8() + "\n";
    QByteArray output;
    bool killScheduled = false;
    QObject::connect(&child, &QProcess::readyReadStandardOutput, [&] {
      output += child.readAllStandardOutput();
      if (killScheduled || (!output.contains(killLine) && !output.contains("DONE\n"))) return;
      killScheduled = true;
      // SIGKILL, while the child goes on with the save it reported.
      QTimer::singleShot(delay, Qt::PreciseTimer, &child, [&child] { child.kill(); });
    });
    // An event loop that wakes for each line at once (QTest::qWaitFor sleeps
    // between its looks): the kill lands within milliseconds of the report.
    QEventLoop running;
    QObject::connect(&child, &QProcess::finished, &running, &QEventLoop::quit);
    QTimer::singleShot(60'000, &running, &QEventLoop::quit);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=HistoryKillChild.PlaysAndSavesUntilKilled")});
    EXPECT_TRUE(child.waitForStarted(10'000));
    if (child.state() != QProcess::NotRunning) running.exec();
    EXPECT_EQ(child.state(), QProcess::NotRunning) << "not killed: " << output.toStdString();
    output += child.readAllStandardOutput();
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

    QStringList written;
    for (const QByteArray& line : output.split('\n')) {
      if (line.startsWith("WRITTEN ")) written.append(QString::fromUtf8(line.mid(8)));
    }
    return written;
  }
};

TEST_F(HistoryKillTest, EveryEntryWrittenBeforeAKillIsThereAfterTheNextStart) {
  const AuthSession viewer = signIn(QStringLiteral("viewer"));
  // Signing in synchronises at once, as the session's background services do.
  EXPECT_TRUE(valueOf(mainSync().syncWatchHistory()));
  constexpr int kRounds = 6;
  // Some uploads are refused: their items stay pending across the restarts.
  for (int round = 0; round < kRounds; ++round) {
    catalogue->sync().faults().refusedHistoryUploads.insert(killedVideoId(round, 3));
    catalogue->sync().faults().refusedHistoryUploads.insert(killedVideoId(round, 7));
  }
  w.reset();

  std::mt19937 random(20'250'219);
  std::uniform_int_distribution<int> killAt(0, kSavesPerRound - 1);
  std::uniform_int_distribution<int> delayMs(0, 8);
  QSet<QString> written;
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE(round);
    const int save = killAt(random);
    for (const QString& id : playAndKill(round, save, std::chrono::milliseconds(delayMs(random)))) {
      written.insert(id);
    }
    open();  // the next start, over the files the kill left
    ASSERT_EQ(owner(), viewer);
    static_cast<void>(valueOf(mainSync().syncWatchHistory()));  // the start-up synchronisation
    const QStringList local = videoIdsOf(valueOf(mainMemory().getHistory(viewer)));
    for (const QString& id : written) {
      EXPECT_TRUE(local.contains(id)) << id.toStdString() << " was written before the kill";
    }
    w.reset();
  }
  EXPECT_GE(written.size(), kRounds) << "every child wrote before it was killed";
}

}  // namespace
}  // namespace vorn
