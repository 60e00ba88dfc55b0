// The Windows test program's entry: GoogleTest, or a helper role when the
// tests start the program again as a second process.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QScopeGuard>
#include <QString>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "../support/qt_own_texts.h"
#include "platform/engine/host_application.h"
#include "platform/storage/file_lock.h"
#include "platform/storage/file_lock_guard.h"
#include "platform/system/shared_opengl_contexts.h"
#include "platform/system/thread_exit_safety.h"
#include "windows_test_support.h"

// QtGui's global share context: exported by the library, not declared in
// its public headers.
QOpenGLContext* qt_gl_global_share_context();

namespace {

// Holds the lock of the file until its standard input ends; says "locked" or
// "busy" first.
int holdLock(const char* path) {
  auto guard = vorn::platform::FileLock::tryAcquire(QString::fromUtf8(path));
  std::cout << (guard.holdsLock() ? "locked" : "busy") << std::endl;
  std::string line;
  std::getline(std::cin, line);
  return 0;
}

// A texture made in `maker` is seen by `viewer`.
bool seesTexturesOf(QOpenGLContext& maker, QOpenGLContext& viewer, QOffscreenSurface& surface) {
  if (!maker.makeCurrent(&surface)) return false;
  QOpenGLFunctions* made = maker.functions();
  GLuint texture = 0;
  made->glGenTextures(1, &texture);
  made->glBindTexture(GL_TEXTURE_2D, texture);
  const quint32 pixel = 0xff3366ff;
  made->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, &pixel);
  made->glFinish();
  maker.doneCurrent();
  if (!viewer.makeCurrent(&surface)) return false;
  const bool seen = viewer.functions()->glIsTexture(texture) == GL_TRUE;
  viewer.doneCurrent();
  return seen;
}

// Sets up OpenGL sharing as the Windows host does (the global context made
// on a worker), then makes a context on the GUI thread and says "shared" when
// the two share their textures, else what went wrong.
int shareOpenGl(int argc, char** argv) {
  vorn::platform::prepareSharedOpenGlContexts();
  QGuiApplication application(argc, argv);
  const auto finish = qScopeGuard(&vorn::platform::finishSharedOpenGlContexts);
  vorn::platform::startSharedOpenGlContext();
  vorn::platform::ensureSharedOpenGlContexts();
  QOpenGLContext* global = qt_gl_global_share_context();
  QOffscreenSurface surface;
  surface.create();
  QOpenGLContext mine;
  mine.setShareContext(global);
  if (!global || !global->isValid()) {
    std::cout << "no global context" << std::endl;
  } else if (!mine.create()) {
    std::cout << "no context on the GUI thread" << std::endl;
  } else if (!QOpenGLContext::areSharing(&mine, global)) {
    std::cout << "made without sharing" << std::endl;
  } else {
    std::cout << (seesTexturesOf(mine, *global, surface) ? "shared" : "textures not shared")
              << std::endl;
  }
  return 0;
}

// Starts as the program does (its application object) and prints the texts
// Qt shows of its own, one a line.
int printQtTexts(int argc, char** argv) {
  vorn::platform::HostApplication application(argc, argv);
  for (const QString& text : vorn::testing::qtOwnTexts()) {
    std::cout << text.toStdString() << std::endl;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // As the program does before anything runs.
  vorn::platform::keepThreadExitsSafe();
  if (argc == 3 && std::strcmp(argv[1], vorn::test::kHoldLockRole) == 0) return holdLock(argv[2]);
  if (argc == 3 && std::strcmp(argv[1], vorn::test::kShareOpenGlRole) == 0) {
    return shareOpenGl(argc, argv);
  }
  if (argc == 3 && std::strcmp(argv[1], vorn::test::kQtTextsRole) == 0) {
    return printQtTexts(argc, argv);
  }
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
