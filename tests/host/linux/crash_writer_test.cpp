// The crash writer in a program of its own, which really dies.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <csignal>

namespace vorn::host {
namespace {

struct Ending {
  bool bySignal = false;
  int signal = 0;
};

Ending runCrashProgram(const QString& folder, const char* how) {
  const QByteArray folderArgument = QFile::encodeName(folder);
  char* const argv[] = {const_cast<char*>(VORN_TEST_CRASH_PROGRAM),
                        const_cast<char*>(folderArgument.constData()), const_cast<char*>(how),
                        nullptr};
  pid_t child = 0;
  if (posix_spawn(&child, VORN_TEST_CRASH_PROGRAM, nullptr, nullptr, argv, environ) != 0) return {};
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFSIGNALED(status)) return {};
  return {true, WTERMSIG(status)};
}

struct CrashCase {
  const char* how;
  int signal;
};

TEST(CrashWriterTest, EachCrashLeavesOneReportAndTheProcessDiesOfItsSignal) {
  const CrashCase cases[] = {
      {"null-write", SIGSEGV},
      {"abort", SIGABRT},
      {"recursion", SIGSEGV},
      {"two-threads", SIGSEGV},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    QTemporaryDir root;
    const QString folder = root.filePath("Vorn/logs/crashes");

    const Ending ending = runCrashProgram(folder, c.how);

    EXPECT_TRUE(ending.bySignal);
    EXPECT_EQ(ending.signal, c.signal);
    const QStringList files = QDir(folder).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1) << files.join(' ').toStdString();
    EXPECT_TRUE(QRegularExpression("^crash-\\d{13}\\.dmp$").match(files[0]).hasMatch()) << files[0].toStdString();
    QFile report(QDir(folder).filePath(files[0]));
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(report.readAll());
    EXPECT_TRUE(text.startsWith(QStringLiteral("signal %1\ncode ").arg(c.signal))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\nbacktrace:\n"))) << text.toStdString();
    // The backtrace names the program's frames.
    EXPECT_TRUE(text.contains(QStringLiteral("crash_program"))) << text.toStdString();
  }
}

TEST(CrashWriterTest, InstallingPrunesTheFolderFirst) {
  QTemporaryDir root;
  const QString folder = root.filePath("crashes");
  QDir().mkpath(folder);
  for (int index = 0; index < 7; ++index) {
    QFile file(QDir(folder).filePath(QStringLiteral("crash-16000000000%1.dmp").arg(10 + index)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }

  runCrashProgram(folder, "abort");

  const QStringList files = QDir(folder).entryList(QDir::Files, QDir::Name);
  ASSERT_EQ(files.size(), 6);
  EXPECT_EQ(files[0], QStringLiteral("crash-1600000000012.dmp"));
}

}  // namespace
}  // namespace vorn::host
