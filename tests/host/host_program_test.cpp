// The built host program, run as its own process.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

namespace vorn::host {
namespace {

TEST(HostProgramTest, WithoutItsDataFolderTheProgramEndsWithCode1AndSaysWhy) {
  QTemporaryDir programDir;
  const QString program = programDir.filePath("vorn_desktop");
  ASSERT_TRUE(QFile::copy(QStringLiteral(VORN_TEST_DESKTOP_PROGRAM), program));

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

}  // namespace
}  // namespace vorn::host
