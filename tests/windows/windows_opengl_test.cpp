// OpenGL sharing as the Windows host sets it up, on the running (Wine)
// system's WGL: the global context is made on a worker thread and handed to
// the GUI thread, whose contexts share with it.
#include <gtest/gtest.h>

#include <QProcess>

#include "windows_test_support.h"

namespace vorn::platform {
namespace {

TEST(WindowsSharedOpenGl, AContextOfTheGuiThreadSharesWithTheGlobalOneMadeOnAWorker) {
  QProcess helper;
  test::startHelper(helper, test::kShareOpenGlRole, QStringLiteral("-"));
  EXPECT_EQ(test::readHelperLine(helper), QStringLiteral("shared"));
  ASSERT_TRUE(test::helperEnded(helper, 60000));
  EXPECT_EQ(helper.exitCode(), 0);
}

}  // namespace
}  // namespace vorn::platform
