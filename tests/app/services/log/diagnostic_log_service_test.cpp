#include "app/services/log/diagnostic_log_service.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <csignal>
#include <memory>
#include <thread>

#include "app/services/log/diagnostic_log_files.h"
#include "app/services/log/diagnostic_log_test_support.h"
#include "app/services/log/local_time.h"
#include "platform/core/errors.h"
#include "platform/system/operating_system.h"
#include "support/task_outcome.h"

namespace vorn {
namespace {

using testing::fileBytes;
using testing::fileLines;
using testing::HeldFileLock;
using testing::localTime;
using testing::waitForOutcome;

class DiagnosticLogServiceTest : public ::testing::Test {
 protected:
  QString logFolder() const { return folders_.applicationSupport + "/logs"; }
  QString dayFile(const char* date) const { return logFolder() + "/zelk-" + date + ".log"; }
  QString lockFile() const { return logFolder() + "/zelk-logs.lock"; }
  DiagnosticLogService::Clock clock() {
    return [this] { return now_; };
  }

  static void expectWritten(QCoro::Task<void> task) {
    const auto outcome = waitForOutcome(std::move(task));
    EXPECT_FALSE(outcome.error) << platform::errorText(outcome.error).toStdString();
  }

  template <class E>
  static void expectFailure(QCoro::Task<void> task) {
    const auto outcome = waitForOutcome(std::move(task));
    ASSERT_TRUE(outcome.error);
    EXPECT_THROW(std::rethrow_exception(outcome.error), E);
  }

  QTemporaryDir root_;
  platform::StandardFolders folders_ = platform::StandardFolders::under(root_.path());
  std::chrono::system_clock::time_point now_ = localTime(2024, 5, 2, 10, 0, 0);
};

TEST_F(DiagnosticLogServiceTest, InitWritesTheStartUpLinesOnceAndPrunes) {
  QDir().mkpath(logFolder());
  for (int day = 20; day <= 27; ++day) {
    QFile old(dayFile(QString("2024-04-%1").arg(day).toUtf8().constData()));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  }
  DiagnosticLogService log(folders_, clock());

  expectWritten(log.info("before init"));  // dropped, not failed
  EXPECT_FALSE(QFileInfo::exists(dayFile("2024-05-02")));
  EXPECT_FALSE(log.isInitialized());

  expectWritten(log.init());
  expectWritten(log.init());

  EXPECT_TRUE(log.isInitialized());
  EXPECT_EQ(log.directory(), logFolder());
  EXPECT_TRUE(QFileInfo::exists(lockFile()));
  const QStringList lines = fileLines(dayFile("2024-05-02"));
  ASSERT_EQ(lines.size(), 3);
  EXPECT_EQ(lines[0].toStdString(),
            "2024-05-02T10:00:00.000 [INFO] 启动阶段：诊断日志目录初始化完成 | "
            R"({"stage":"diagnostic_log_directory_ready"})");
  EXPECT_EQ(lines[1].toStdString(),
            "2024-05-02T10:00:00.000 [INFO] 启动阶段：运行环境信息读取开始 | "
            R"({"stage":"runtime_fields_start"})");
  const QString prefix = "2024-05-02T10:00:00.000 [INFO] 应用启动 | ";
  ASSERT_TRUE(lines[2].startsWith(prefix));
  const auto runtime = vorn::Json::parse(lines[2].mid(prefix.size()).toStdString());
  const auto system = platform::OperatingSystem::current();
  EXPECT_EQ(runtime["version"], "0.0.8");
  EXPECT_EQ(runtime["build"], "8");
  EXPECT_EQ(runtime["os"], system.name.toStdString());
  EXPECT_EQ(runtime["osVersion"], system.version.toStdString());
  EXPECT_FALSE(system.version.isEmpty());
  EXPECT_EQ(runtime["locale"], system.locale.toStdString());

  // Today's file and the six newest of the old ones are left.
  EXPECT_EQ(listDiagnosticLogFiles(logFolder()).size(), 7);
  EXPECT_FALSE(QFileInfo::exists(dayFile("2024-04-21")));
  EXPECT_TRUE(QFileInfo::exists(dayFile("2024-04-22")));
}

TEST_F(DiagnosticLogServiceTest, RotatesOnlyWhenTheFileGrowsPastTwoMiB) {
  DiagnosticLogService log(folders_, clock());
  expectWritten(log.init());
  const QString today = dayFile("2024-05-02");
  const QString earlierPart = today + ".1";
  {
    QFile stale(earlierPart);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("stale part\n");
  }
  const QByteArray fitting =
      formatDiagnosticLine(now_, {DiagnosticLevel::info, "fits", {}, {}, {}});
  {
    QFile file(today);
    ASSERT_TRUE(file.open(QIODevice::Append));
    QByteArray earlierLines(kDiagnosticLogRotationBytes - file.size() - fitting.size(), 'f');
    earlierLines.back() = '\n';
    file.write(earlierLines);
  }

  expectWritten(log.info("fits"));
  EXPECT_EQ(QFileInfo(today).size(), kDiagnosticLogRotationBytes);
  EXPECT_EQ(fileBytes(earlierPart), "stale part\n");

  const QByteArray crossing =
      formatDiagnosticLine(now_, {DiagnosticLevel::warning, "crosses", {}, {}, {}});
  expectWritten(log.warning("crosses"));
  EXPECT_FALSE(QFileInfo::exists(today));
  EXPECT_EQ(QFileInfo(earlierPart).size(), kDiagnosticLogRotationBytes + crossing.size());
  EXPECT_TRUE(fileBytes(earlierPart).endsWith(crossing));

  expectWritten(log.info("next"));
  EXPECT_EQ(fileLines(today), QStringList{"2024-05-02T10:00:00.000 [INFO] next"});
}

TEST_F(DiagnosticLogServiceTest, WaitsForTheLockAndDatesEachLineWhenItIsWritten) {
  now_ = localTime(2024, 5, 1, 23, 59, 59, 990);
  DiagnosticLogService log(folders_, clock());
  expectWritten(log.init());
  const QStringList startUp = fileLines(dayFile("2024-05-01"));

  HeldFileLock otherWindow(lockFile());
  ASSERT_TRUE(otherWindow.held());
  auto beforeMidnight = log.info("queued first");
  auto afterMidnight = log.info("queued before midnight, written after");
  now_ = localTime(2024, 5, 2, 0, 0, 0, 1);
  QTest::qWait(100);
  EXPECT_EQ(fileLines(dayFile("2024-05-01")), startUp);
  EXPECT_FALSE(QFileInfo::exists(dayFile("2024-05-02")));

  otherWindow.release();
  expectWritten(std::move(beforeMidnight));
  expectWritten(std::move(afterMidnight));
  EXPECT_EQ(fileLines(dayFile("2024-05-01")).last(), "2024-05-01T23:59:59.990 [INFO] queued first");
  EXPECT_EQ(fileLines(dayFile("2024-05-02")),
            QStringList{"2024-05-02T00:00:00.001 [INFO] queued before midnight, written after"});
}

TEST_F(DiagnosticLogServiceTest, AFailedLineFailsItsCallerOnlyAndLaterLinesAreWritten) {
  DiagnosticLogService log(folders_, clock());
  expectWritten(log.init());
  const QByteArray startUp = fileBytes(dayFile("2024-05-02"));

  // Fields that are not JSON: fails before any file is touched.
  expectFailure<platform::FormatError>(
      log.info("bad fields", {{"ratio", std::numeric_limits<double>::quiet_NaN()}}));
  EXPECT_EQ(fileBytes(dayFile("2024-05-02")), startUp);

  // The next day's file cannot be appended to.
  now_ = localTime(2024, 5, 3, 8, 0, 0);
  ASSERT_TRUE(QDir().mkpath(dayFile("2024-05-03")));
  auto failing = log.error("lost", std::make_exception_ptr(platform::Error("boom")));
  auto following = log.info("kept");
  expectFailure<platform::Error>(std::move(failing));
  expectFailure<platform::Error>(std::move(following));  // still a folder
  ASSERT_TRUE(QDir(dayFile("2024-05-03")).removeRecursively());
  expectWritten(log.info("written"));
  EXPECT_EQ(fileLines(dayFile("2024-05-03")),
            QStringList{"2024-05-03T08:00:00.000 [INFO] written"});
}

// Lets files of this process grow by at most `room` more bytes than `path`
// holds now, as a disk that fills up does: a write past it is cut short.
class FileSizeLimit {
 public:
  FileSizeLimit(const QString& path, qint64 room) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = static_cast<rlim_t>(QFileInfo(path).size() + room);
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previousHandler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  void (*previousHandler_)(int) = nullptr;
};

TEST_F(DiagnosticLogServiceTest, ALineAfterACutOneStartsOnALineOfItsOwn) {
  DiagnosticLogService log(folders_, clock());
  expectWritten(log.init());
  const QString path = dayFile("2024-05-02");
  const QStringList startUp = fileLines(path);

  // The disk fills up in the middle of a line.
  {
    const FileSizeLimit full(path, 28);
    expectFailure<platform::Error>(log.info("cut short by a full disk"));
  }
  expectWritten(log.info("after the full disk"));
  // Another window died while writing its line.
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::Append));
    file.write("2024-05-02T10:00:00.000 [INFO] from a window that died");
  }
  expectWritten(log.info("after the dead window"));

  EXPECT_EQ(fileLines(path).mid(startUp.size()),
            (QStringList{
                "2024-05-02T10:00:00.000 [INF",
                "2024-05-02T10:00:00.000 [INFO] after the full disk",
                "2024-05-02T10:00:00.000 [INFO] from a window that died",
                "2024-05-02T10:00:00.000 [INFO] after the dead window",
            }));
}

TEST_F(DiagnosticLogServiceTest, LinesQueuedBeforeTheServiceIsDestroyedAreStillWritten) {
  auto log = std::make_unique<DiagnosticLogService>(folders_, clock());
  expectWritten(log->init());
  HeldFileLock otherWindow(lockFile());
  auto first = log->info("first");
  auto second = log->error("second", nullptr, QStringLiteral("trace"));
  log.reset();
  otherWindow.release();
  expectWritten(std::move(first));
  expectWritten(std::move(second));
  const QStringList lines = fileLines(dayFile("2024-05-02"));
  EXPECT_EQ(lines.mid(3), (QStringList{"2024-05-02T10:00:00.000 [INFO] first",
                                       "2024-05-02T10:00:00.000 [ERROR] second", "trace"}));
}

// The file work runs on a worker: while a line's append is stuck (its day file
// is a pipe that nobody reads yet, so opening it waits), the event loop keeps
// turning, and the line arrives once the other end opens.
TEST_F(DiagnosticLogServiceTest, AStuckAppendDoesNotHoldTheEventLoop) {
  DiagnosticLogService log(folders_, clock());
  expectWritten(log.init());
  now_ = localTime(2024, 5, 3, 9, 0, 0);
  const QByteArray pipe = QFile::encodeName(dayFile("2024-05-03"));
  ASSERT_EQ(::mkfifo(pipe.constData(), 0600), 0);
  QByteArray received;
  std::thread reader([&pipe, &received] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const int fd = ::open(pipe.constData(), O_RDONLY | O_CLOEXEC);
    char buffer[256];
    for (ssize_t n; fd >= 0 && (n = ::read(fd, buffer, sizeof buffer)) > 0;)
      received.append(buffer, n);
    if (fd >= 0) ::close(fd);
  });

  int ticks = 0;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
  ticker.start(10);
  // A pipe cannot be synced, so the line fails after it went through.
  const auto outcome = waitForOutcome(log.info("through the pipe"));
  ticker.stop();
  reader.join();
  EXPECT_GT(ticks, 5);
  EXPECT_EQ(received, "2024-05-03T09:00:00.000 [INFO] through the pipe\n");
  EXPECT_TRUE(outcome.error);
}

// Two windows (one service object each) writing into the same file at once:
// every line whole, each window's lines in its own order.
TEST_F(DiagnosticLogServiceTest, TwoWindowsInterleaveWholeLines) {
  DiagnosticLogService mainWindow(folders_, clock());
  DiagnosticLogService playerWindow(folders_, clock());
  expectWritten(mainWindow.init());
  expectWritten(playerWindow.init());
  std::vector<QCoro::Task<void>> writes;
  for (int i = 0; i < 50; ++i) {
    writes.push_back(mainWindow.info(QString("main %1").arg(i)));
    writes.push_back(playerWindow.info(QString("player %1").arg(i), {{"i", i}}));
  }
  for (auto& write : writes) expectWritten(std::move(write));

  QStringList mainLines, playerLines;
  for (const QString& line : fileLines(dayFile("2024-05-02")).mid(6)) {
    (line.contains("[INFO] main ") ? mainLines : playerLines).append(line);
  }
  ASSERT_EQ(mainLines.size(), 50);
  ASSERT_EQ(playerLines.size(), 50);
  for (int i = 0; i < 50; ++i) {
    EXPECT_EQ(mainLines[i], QString("2024-05-02T10:00:00.000 [INFO] main %1").arg(i));
    EXPECT_EQ(playerLines[i],
              QString("2024-05-02T10:00:00.000 [INFO] player %1 | {\"i\":%1}").arg(i));
  }
}

// Two writers on two threads, so their appends and rotations really race. The
// lock must keep every line whole, let no write fail, and put no line into a
// rotated file after the one that crossed the limit. Rotations drop whole
// earlier parts by design, so what is left of each writer must be one gapless run
// that ends with its last line.
TEST_F(DiagnosticLogServiceTest, ConcurrentWritersNeverTearLinesOrARotation) {
  constexpr int kLinesPerWriter = 400;  // about four rotations in all
  const QString payload(10'000, QLatin1Char('x'));
  const auto writeAll = [&](const QString& name) {
    DiagnosticLogService log(folders_);
    expectWritten(log.init());
    for (int i = 0; i < kLinesPerWriter; ++i) {
      expectWritten(log.info(QString("%1 %2 %3").arg(name).arg(i).arg(payload)));
    }
  };
  std::unique_ptr<QThread> other(QThread::create([&] { writeAll("w2"); }));
  other->start();
  writeAll("w1");
  ASSERT_TRUE(other->wait(120'000));

  const QRegularExpression wellFormed(
      R"(^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}(\d{3})? \[INFO\] )");
  const QRegularExpression ours(R"(\[INFO\] (w[12]) (\d+) (x*)$)");
  QStringList files = listDiagnosticLogFiles(logFolder());
  std::sort(files.begin(), files.end(), [](const QString& a, const QString& b) {
    return diagnosticLogSortKey(QFileInfo(a).fileName()) <
           diagnosticLogSortKey(QFileInfo(b).fileName());
  });  // oldest first
  std::map<QString, int> last{{"w1", -1}, {"w2", -1}};
  int rotatedParts = 0;
  for (const QString& file : files) {
    const QStringList lines = fileLines(file);
    for (const QString& line : lines) {
      ASSERT_TRUE(wellFormed.match(line).hasMatch()) << line.left(80).toStdString();
      const auto match = ours.match(line);
      if (!match.hasMatch()) continue;
      ASSERT_EQ(match.captured(3).size(), payload.size()) << "torn line";
      int& previous = last[match.captured(1)];
      const int number = match.captured(2).toInt();
      if (previous >= 0) {
        EXPECT_EQ(number, previous + 1) << "gap or reordering";
      }
      previous = number;
    }
    if (file.endsWith(".1")) {
      ++rotatedParts;
      const qint64 size = QFileInfo(file).size();
      const qint64 lastLine = lines.last().toUtf8().size() + 1;
      EXPECT_GT(size, kDiagnosticLogRotationBytes);
      EXPECT_LE(size - lastLine, kDiagnosticLogRotationBytes) << "appended after the crossing";
    }
  }
  EXPECT_EQ(rotatedParts, 1);
  EXPECT_EQ(last["w1"], kLinesPerWriter - 1);
  EXPECT_EQ(last["w2"], kLinesPerWriter - 1);
}

}  // namespace
}  // namespace vorn
