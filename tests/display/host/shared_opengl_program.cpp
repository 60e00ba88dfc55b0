// A program that sets up OpenGL sharing as the host does, then either
// quits while the global context is being made, at once ("quit") or after a
// short run of its event loop ("quit-later"); shows a video surface at once,
// as a window ("video-view") or in a window ("video-view-in-window"), and
// tells whether its context shares with the global one; shows a video view in
// a shown window ("video-view-waiting"), which waits for the global context
// without holding the event loop; or shows a plain window for a while
// ("idle"), which sets up no OpenGL. Exit codes: 0 as expected, 2 a bad mode,
// 3 an OpenGL context outlived the application object, 4 the video view's
// context does not share, 5 it made no context, 6 the video view held the
// event loop until the global context was made, 7 OpenGL was set up with
// nothing to draw through it.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QOpenGLContext>
#include <QScopeGuard>
#include <QSet>
#include <QTimer>
#include <cstdio>
#include <memory>

#include "platform/media/video_surface.h"
#include "platform/media/video_view.h"
#include "platform/system/shared_opengl_contexts.h"

// Qt's object hooks (exported by QtCore, declared in a private header):
// called as each QObject is made and destroyed.
extern quintptr qtHookData[];
QOpenGLContext* qt_gl_global_share_context();

namespace {

constexpr int kAddObjectHook = 3;
constexpr int kRemoveObjectHook = 4;

QMutex liveObjectsMutex;
QSet<QObject*>& liveObjects() {
  static QSet<QObject*> objects;
  return objects;
}

void objectAdded(QObject* object) {
  const QMutexLocker lock(&liveObjectsMutex);
  liveObjects().insert(object);
}

void objectRemoved(QObject* object) {
  const QMutexLocker lock(&liveObjectsMutex);
  liveObjects().remove(object);
}

int liveOpenGlContexts() {
  const QMutexLocker lock(&liveObjectsMutex);
  int count = 0;
  for (QObject* object : liveObjects()) count += qobject_cast<QOpenGLContext*>(object) ? 1 : 0;
  return count;
}

int createdOpenGlContexts() {
  const QMutexLocker lock(&liveObjectsMutex);
  int count = 0;
  for (QObject* object : liveObjects()) {
    const auto* context = qobject_cast<QOpenGLContext*>(object);
    count += context && context->isValid() ? 1 : 0;
  }
  return count;
}

// Whether an OpenGL driver (Mesa's, with its software renderer) is mapped.
bool isOpenGlDriverMapped() {
  QFile maps(QStringLiteral("/proc/self/maps"));
  if (!maps.open(QIODevice::ReadOnly)) return false;
  const QByteArray mapped = maps.readAll();
  return mapped.contains("_dri.so") || mapped.contains("libLLVM") || mapped.contains("libgallium");
}

void runEventLoopFor(int milliseconds) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < milliseconds) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

int stayIdle() {
  QWidget window;
  window.resize(640, 360);
  window.show();
  runEventLoopFor(1000);
  const int contexts = createdOpenGlContexts();
  const bool driverMapped = isOpenGlDriverMapped();
  std::printf("OpenGL contexts made: %d, driver mapped: %s\n", contexts, driverMapped ? "yes" : "no");
  return contexts == 0 && !driverMapped ? 0 : 7;
}

int sharingOf(const vorn::platform::VideoSurface& surface) {
  const bool sharing = QOpenGLContext::areSharing(surface.context(), qt_gl_global_share_context());
  std::printf("video view shares with the global context: %s\n", sharing ? "yes" : "no");
  return sharing ? 0 : 4;
}

// A video view in a shown window: its picture is the fill colour until the
// global context is made, then a surface that shares with it.
int showWaitingVideoView() {
  QWidget window;
  window.resize(640, 360);
  window.show();
  QCoreApplication::processEvents();
  auto* view = new vorn::platform::VideoView(&window);
  view->resize(320, 180);
  view->show();
  if (view->surface()) return 6;
  QElapsedTimer clock;
  clock.start();
  while ((!view->surface() || !view->surface()->context()) && clock.elapsed() < 20000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  if (!view->surface() || !view->surface()->context()) return 5;
  return sharingOf(*view->surface());
}

// Shows a video surface, as a window of its own or in a window shown before,
// and answers whether its context shares with the global one.
int showVideoView(bool inShownWindow) {
  QWidget window;
  window.resize(640, 360);
  if (inShownWindow) {
    window.show();
    QCoreApplication::processEvents();
  }
  auto* surface = new vorn::platform::VideoSurface(inShownWindow ? &window : nullptr);
  const std::unique_ptr<QWidget> ownWindow(inShownWindow ? nullptr : surface);
  surface->resize(320, 180);
  surface->show();
  QElapsedTimer clock;
  clock.start();
  while (!surface->context() && clock.elapsed() < 20000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  if (!surface->context()) return 5;
  return sharingOf(*surface);
}

int run(int argc, char** argv, const QByteArray& mode) {
  vorn::platform::prepareSharedOpenGlContexts();
  QApplication application(argc, argv);
  const auto finish = qScopeGuard(vorn::platform::finishSharedOpenGlContexts);
  if (mode == "quit" || mode == "quit-later") {
    // Its first video view has the global context made.
    vorn::platform::VideoView view;
    if (mode == "quit") return 0;
    QTimer::singleShot(100, &application, &QCoreApplication::quit);
    return QApplication::exec();
  }
  if (mode == "idle") return stayIdle();
  if (mode == "video-view-waiting") return showWaitingVideoView();
  if (mode == "video-view") return showVideoView(false);
  if (mode == "video-view-in-window") return showVideoView(true);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  qtHookData[kAddObjectHook] = reinterpret_cast<quintptr>(&objectAdded);
  qtHookData[kRemoveObjectHook] = reinterpret_cast<quintptr>(&objectRemoved);
  const int result = run(argc, argv, argc > 1 ? QByteArray(argv[1]) : QByteArray());
  const int leftOver = liveOpenGlContexts();
  // Objects of Qt's plug-ins end after main(): not counted, nor watched.
  qtHookData[kAddObjectHook] = 0;
  qtHookData[kRemoveObjectHook] = 0;
  if (leftOver > 0) {
    std::printf("OpenGL contexts left after the application object: %d\n", leftOver);
    return 3;
  }
  return result;
}
