// OpenGL sharing set up as the host does, in a program of its own on the
// tests' display: the global context is made on a worker for the first video
// view, so the program may quit, or show a video view, before it is
// installed, and sets up no OpenGL while nothing draws through it.
#include <gtest/gtest.h>

#include <QProcess>

namespace vorn::platform {
namespace {

struct SharedOpenGlProgramRun {
  int exitCode = -1;
  bool crashed = true;
  QByteArray output;
};

SharedOpenGlProgramRun runSharedOpenGlProgram(const QString& mode) {
  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(QStringLiteral(VORN_TEST_SHARED_OPENGL_PROGRAM), {mode});
  SharedOpenGlProgramRun run;
  if (!process.waitForFinished(60000)) {
    process.kill();
    process.waitForFinished(5000);
    return run;
  }
  run.exitCode = process.exitCode();
  run.crashed = process.exitStatus() != QProcess::NormalExit;
  run.output = process.readAll();
  return run;
}

// A window with nothing drawn through OpenGL makes no context and maps no
// driver (Mesa's software renderer alone holds some 55 MB).
TEST(SharedOpenGlContextsTest, WindowWithoutOpenGlUserSetsUpNoOpenGl) {
  const SharedOpenGlProgramRun run = runSharedOpenGlProgram(QStringLiteral("idle"));
  EXPECT_FALSE(run.crashed) << run.output.toStdString();
  EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
}

// Quitting while the worker still makes the global context (at once), or
// with its word still queued (after a short run): the program ends cleanly
// and no context outlives the application object.
TEST(SharedOpenGlContextsTest, QuickQuitLeavesNoContextBehind) {
  for (const QString& mode : {QStringLiteral("quit"), QStringLiteral("quit-later")}) {
    for (int round = 0; round < 2; ++round) {
      const SharedOpenGlProgramRun run = runSharedOpenGlProgram(mode);
      EXPECT_FALSE(run.crashed) << mode.toStdString() << "\n" << run.output.toStdString();
      EXPECT_EQ(run.exitCode, 0) << mode.toStdString() << "\n" << run.output.toStdString();
    }
  }
}

// A video view shown before the global context is made, as a window or in
// a window already on the screen, still gets a context that shares with the
// global one, which a page in its window needs; the video view waits for it
// with the event loop turning.
TEST(SharedOpenGlContextsTest, VideoViewShownAtStartSharesWithTheGlobalContext) {
  for (const QString& mode : {QStringLiteral("video-view"), QStringLiteral("video-view-in-window"),
                              QStringLiteral("video-view-waiting")}) {
    const SharedOpenGlProgramRun run = runSharedOpenGlProgram(mode);
    EXPECT_FALSE(run.crashed) << mode.toStdString() << "\n" << run.output.toStdString();
    EXPECT_EQ(run.exitCode, 0) << mode.toStdString() << "\n" << run.output.toStdString();
  }
}

}  // namespace
}  // namespace vorn::platform
