#include "host/linux/single_instance.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <system_error>

#include "host/linux/unusable_lock_folders.h"

namespace vorn::host {
namespace {

std::string nativePath(const QString& path) { return QFile::encodeName(path).toStdString(); }

TEST(SingleInstanceTest, TheFirstTakesTheLockAndLaterOnesFindItHeld) {
  QTemporaryDir root;
  const QString folder = root.filePath("support/nested");

  const SingleInstanceLock first = acquireSingleInstance(nativePath(folder));
  EXPECT_EQ(first.outcome, SingleInstance::acquired);
  EXPECT_EQ(first.reason, "");
  EXPECT_TRUE(QFile::exists(folder + "/vorn_desktop.lock"));
  const SingleInstanceLock second = acquireSingleInstance(nativePath(folder));
  EXPECT_EQ(second.outcome, SingleInstance::heldByAnother);
  EXPECT_EQ(second.reason, "");
  // A copy with its own support folder runs beside it.
  EXPECT_EQ(acquireSingleInstance(nativePath(root.filePath("other"))).outcome,
            SingleInstance::acquired);
}

// Nothing holds these locks: they cannot be taken at all, and the system's
// reason comes with the answer.
TEST(SingleInstanceTest, ALockThatCannotBeTakenIsUnavailableWithTheSystemsReason) {
  for (const UnusableLockFolder& c : kUnusableLockFolders) {
    SCOPED_TRACE(c.label);
    QTemporaryDir root;
    ASSERT_NO_FATAL_FAILURE(placeLockBlockers(root));

    const SingleInstanceLock lock = acquireSingleInstance(nativePath(root.filePath(c.folder)));
    EXPECT_EQ(lock.outcome, SingleInstance::unavailable);
    EXPECT_EQ(lock.reason, std::generic_category().message(c.error));
  }
}

}  // namespace
}  // namespace vorn::host
