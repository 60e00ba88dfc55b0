#include "host/linux/single_instance.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace vorn::host {
namespace {

std::string nativePath(const QString& path) { return QFile::encodeName(path).toStdString(); }

TEST(SingleInstanceTest, TheFirstTakesTheLockAndLaterOnesFindItHeld) {
  QTemporaryDir root;
  const QString folder = root.filePath("support/nested");

  EXPECT_EQ(acquireSingleInstance(nativePath(folder)), SingleInstance::acquired);
  EXPECT_TRUE(QFile::exists(folder + "/vorn_desktop.lock"));
  EXPECT_EQ(acquireSingleInstance(nativePath(folder)), SingleInstance::heldByAnother);
  // A copy with its own support folder runs beside it.
  EXPECT_EQ(acquireSingleInstance(nativePath(root.filePath("other"))), SingleInstance::acquired);
}

TEST(SingleInstanceTest, AFolderThatCannotBeMadeIsReported) {
  QTemporaryDir root;
  QFile blocker(root.filePath("file"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  EXPECT_EQ(acquireSingleInstance(nativePath(root.filePath("file/support"))),
            SingleInstance::unavailable);
}

}  // namespace
}  // namespace vorn::host
