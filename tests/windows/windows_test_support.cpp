#include "windows_test_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QStringList>
#include <windows.h>

namespace vorn::test {

namespace {

QString programPath() {
  wchar_t path[MAX_PATH * 4] = {};
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH * 4);
  return QString::fromWCharArray(path, static_cast<int>(length));
}

}  // namespace

void startHelper(QProcess& process, const char* role, const QString& argument) {
  process.setProgram(programPath());
  process.setArguments({QString::fromLatin1(role), argument});
  process.start();
  ASSERT_TRUE(process.waitForStarted(30000)) << process.errorString().toStdString();
}

QString readHelperLine(QProcess& process) {
  while (!process.canReadLine()) {
    if (!process.waitForReadyRead(30000)) return {};
  }
  return QString::fromUtf8(process.readLine()).trimmed();
}

bool helperEnded(QProcess& process, int ms) {
  return process.state() == QProcess::NotRunning || process.waitForFinished(ms);
}

QApplication& testApplication() {
  static int argc = 1;
  static char name[] = "windows_platform_tests";
  static char* argv[] = {name, nullptr};
  static auto* application = new QApplication(argc, argv);
  return *application;
}

}  // namespace vorn::test
