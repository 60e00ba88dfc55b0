// The built host program on the tests' X display: one running copy per
// support folder, and a crash report when it dies of a signal.
#include <gtest/gtest.h>
#include <signal.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include "app/services/log/diagnostic_log_export.h"
#include "platform/folders/crash_dump_folder.h"

namespace vorn::host {
namespace {

class HostCopies {
 public:
  HostCopies() {
    environment_ = QProcessEnvironment::systemEnvironment();
    environment_.insert("VORN_APP_SUPPORT_DIR", root_.filePath("support"));
    environment_.insert("XDG_DATA_HOME", root_.filePath("data"));
    // With no service on the tests' machine the copy shows the fallback page,
    // whose web engine ends the process when run as root with its sandbox on.
    environment_.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
    environment_.insert("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
  }
  ~HostCopies() {
    for (auto& process : processes_) {
      process->kill();
      process->waitForFinished(5000);
    }
  }

  QProcess& start(QProcess::ProcessChannelMode channels = QProcess::ForwardedErrorChannel) {
    processes_.push_back(std::make_unique<QProcess>());
    QProcess& process = *processes_.back();
    process.setProcessEnvironment(environment_);
    process.setProcessChannelMode(channels);
    process.start(QStringLiteral(VORN_TEST_DESKTOP_PROGRAM), {});
    process.waitForStarted(10000);
    return process;
  }

  QString crashFolder() const {
    platform::StandardFolders folders;
    folders.roamingAppData = root_.filePath("data");  // XDG_DATA_HOME
    return platform::crashDumpFolder(folders);
  }
  QString logFolder() const { return root_.filePath("support/logs"); }

 private:
  QTemporaryDir root_;
  QProcessEnvironment environment_;
  std::vector<std::unique_ptr<QProcess>> processes_;
};

// True once the process shows a window on the display.
bool hasVisibleWindow(const QProcess& process) {
  QProcess search;
  search.start("xdotool", {"search", "--onlyvisible", "--pid", QString::number(process.processId())});
  search.waitForFinished(5000);
  return search.exitCode() == 0 && !search.readAllStandardOutput().trimmed().isEmpty();
}

bool waitForWindow(QProcess& process, int limitMs = 60000) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < limitMs) {
    if (process.state() != QProcess::Running) return false;
    if (hasVisibleWindow(process)) return true;
    QThread::msleep(200);
  }
  return false;
}

TEST(HostProcessDisplayTest, ASecondCopyEndsWithZeroAndADeadFirstLeavesNoLock) {
  HostCopies copies;
  QProcess& first = copies.start();
  ASSERT_TRUE(waitForWindow(first));

  QProcess& second = copies.start();
  ASSERT_TRUE(second.waitForFinished(5000));
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_EQ(first.state(), QProcess::Running);
  // The first may be between two windows (the start's and the fallback page's).
  EXPECT_TRUE(waitForWindow(first, 10000));

  ::kill(static_cast<pid_t>(first.processId()), SIGKILL);
  ASSERT_TRUE(first.waitForFinished(5000));
  QProcess& third = copies.start();
  EXPECT_TRUE(waitForWindow(third));
}

TEST(HostProcessDisplayTest, OpenGlSharingIsAskedForBeforeTheApplicationStarts) {
  HostCopies copies;
  QProcess& copy = copies.start(QProcess::SeparateChannels);
  ASSERT_TRUE(waitForWindow(copy));
  // The shared context is made after the first frame; Qt warns then when
  // sharing was asked for only after the application object existed.
  QThread::msleep(3000);
  copy.kill();
  copy.waitForFinished(5000);
  const QByteArray errors = copy.readAllStandardError();
  EXPECT_FALSE(errors.contains("AA_ShareOpenGLContexts")) << errors.toStdString();
}

TEST(HostProcessDisplayTest, ACopyKilledWithSegvLeavesACrashReport) {
  HostCopies copies;
  QProcess& copy = copies.start();
  ASSERT_TRUE(waitForWindow(copy));

  ::kill(static_cast<pid_t>(copy.processId()), SIGSEGV);
  ASSERT_TRUE(copy.waitForFinished(20000));

  // A sanitizer build's own handler may end it with an exit code instead.
  EXPECT_TRUE(copy.exitStatus() == QProcess::CrashExit || copy.exitCode() != 0);
  const QStringList reports = QDir(copies.crashFolder()).entryList({"crash-*.dmp"}, QDir::Files);
  ASSERT_EQ(reports.size(), 1);
  QFile report(QDir(copies.crashFolder()).filePath(reports[0]));
  ASSERT_TRUE(report.open(QIODevice::ReadOnly));
  EXPECT_TRUE(report.readAll().startsWith("signal 11\n"));
  // The diagnostic export takes it along.
  bool exported = false;
  for (const auto& file : collectDiagnosticFiles(copies.logFolder(), copies.crashFolder())) {
    exported = exported || file.archiveName == "crashes/" + reports[0];
  }
  EXPECT_TRUE(exported);
}

}  // namespace
}  // namespace vorn::host
