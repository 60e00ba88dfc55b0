// The built host program, run as its own process.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <system_error>
#include <vector>

#include "host/linux/single_instance.h"
#include "host/linux/unusable_lock_folders.h"

namespace vorn::host {
namespace {

// The program alone in a folder of its own: without its application library,
// it ends at once past the single-instance lock.
QString programWithoutLibrary(const QTemporaryDir& programDir) {
  const QString program = programDir.filePath("vorn_desktop");
  EXPECT_TRUE(QFile::copy(QStringLiteral(VORN_TEST_DESKTOP_PROGRAM), program));
  return program;
}

TEST(HostProgramTest, WithoutItsDataFolderTheProgramEndsWithCode1AndSaysWhy) {
  QTemporaryDir programDir;
  const QString program = programWithoutLibrary(programDir);

  QProcess process;
  process.start(program, {});
  ASSERT_TRUE(process.waitForFinished(30000));

  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(process.exitCode(), 1);
  const QString expected = "vorn_desktop: application library not found: " +
                           QFileInfo(programDir.path()).canonicalFilePath() + "/data/libapp.so";
  const QString firstLine =
      QString::fromLocal8Bit(process.readAllStandardError()).section('\n', 0, 0);
  EXPECT_EQ(firstLine, expected);
}

// Only a running copy that holds the support folder's lock ends a new one
// quietly with 0; a support folder the lock cannot be taken in ends it with 1
// and says which folder and why.
TEST(HostProgramTest, OnlyALockHeldByAnotherCopyEndsTheProgramQuietly) {
  struct Case {
    const char* label;
    const char* folder;  // below the root, which holds what blocks the unusable folders
    bool heldHere;       // this process holds the folder's lock, as a running copy would
    int exitCode;
    int error;  // the system's reason named on standard error; 0: nothing is written
  };
  std::vector<Case> cases = {{"another copy holds the lock", "support", true, 0, 0}};
  for (const UnusableLockFolder& unusable : kUnusableLockFolders) {
    cases.push_back({unusable.label, unusable.folder, false, 1, unusable.error});
  }
  QTemporaryDir programDir;
  const QString program = programWithoutLibrary(programDir);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    QTemporaryDir root;
    ASSERT_NO_FATAL_FAILURE(placeLockBlockers(root));
    const QString folder = root.filePath(c.folder);
    if (c.heldHere) {
      ASSERT_EQ(acquireSingleInstance(QFile::encodeName(folder).toStdString()).outcome,
                SingleInstance::acquired);
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("VORN_APP_SUPPORT_DIR", folder);
    environment.insert("XDG_DATA_HOME", root.filePath("data"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, {});
    ASSERT_TRUE(process.waitForFinished(30000));

    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), c.exitCode);
    const QString errors = QString::fromLocal8Bit(process.readAllStandardError());
    if (c.error == 0) {
      EXPECT_EQ(errors, "");
    } else {
      EXPECT_EQ(errors, "vorn_desktop: cannot use the data folder " + folder + ": " +
                            QString::fromStdString(std::generic_category().message(c.error)) +
                            "\n");
    }
  }
}

}  // namespace
}  // namespace vorn::host
