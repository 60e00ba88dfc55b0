#include "platform/system/shared_opengl_contexts.h"

#include <qcoro/qcorofuture.h>

#include <QCoreApplication>
#include <QFuture>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

// QtGui's hooks for its global share context: exported by the library, not
// declared in its public headers.
QOpenGLContext* qt_gl_global_share_context();
void qt_gl_set_global_share_context(QOpenGLContext* context);

namespace vorn::platform {
namespace {

struct SharedContextState {
  // Never created: it only tells Qt's start-up that a global context exists.
  QOpenGLContext* standIn = nullptr;
  QFuture<QOpenGLContext*> making;
  // On the GUI thread: the worker's word that the context is made goes to it,
  // never to an application object that may be ending meanwhile.
  QObject* installer = nullptr;
  bool installed = false;
  bool finished = false;
};

SharedContextState& sharedContextState() {
  static SharedContextState state;
  return state;
}

bool hasGuiApplication() {
  return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

// A created context handed to `owner`'s thread, or null when OpenGL is missing.
QOpenGLContext* makeGlobalContext(QThread* owner) {
  auto* context = new QOpenGLContext;
  if (!context->create()) {
    delete context;
    return nullptr;
  }
  context->moveToThread(owner);
  return context;
}

void dropStandIn(QOpenGLContext* replacement) {
  SharedContextState& state = sharedContextState();
  qt_gl_set_global_share_context(replacement);
  delete state.standIn;
  state.standIn = nullptr;
}

// Sharing was asked for and the global context is not installed yet: an
// OpenGL user made now would not share.
bool isInstallPending() {
  const SharedContextState& state = sharedContextState();
  return hasGuiApplication() && state.standIn && !state.installed && !state.finished;
}

void install(QOpenGLContext* context) {
  sharedContextState().installed = true;
  if (context) context->setParent(QCoreApplication::instance());
  dropStandIn(context);
}

}  // namespace

void prepareSharedOpenGlContexts() {
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  SharedContextState& state = sharedContextState();
  if (qt_gl_global_share_context() || state.standIn) return;
  state.standIn = new QOpenGLContext;
  qt_gl_set_global_share_context(state.standIn);
}

void whenSharedOpenGlContextReady(QObject* receiver, std::function<void()> action) {
  if (!isInstallPending()) {
    action();
    return;
  }
  startSharedOpenGlContext();
  // Owned by the receiver: an action for a receiver gone is dropped with it.
  auto* watcher = new QFutureWatcher<QOpenGLContext*>(receiver);
  QObject::connect(watcher, &QFutureWatcherBase::finished, receiver,
                   [watcher, action = std::move(action)] {
                     watcher->deleteLater();
                     if (sharedContextState().finished) return;
                     ensureSharedOpenGlContexts();
                     action();
                   });
  watcher->setFuture(sharedContextState().making);
}

QCoro::Task<void> sharedOpenGlContextReady() {
  if (!isInstallPending()) co_return;
  startSharedOpenGlContext();
  // A copy: finishSharedOpenGlContexts() may drop the state's own meanwhile.
  QFuture<QOpenGLContext*> making = sharedContextState().making;
  co_await making;
  ensureSharedOpenGlContexts();
}

void startSharedOpenGlContext() {
  SharedContextState& state = sharedContextState();
  if (!hasGuiApplication() || state.installed || state.making.isValid() || state.finished) return;
  QThread* gui = QCoreApplication::instance()->thread();
  state.installer = new QObject;
  // finishSharedOpenGlContexts() waits for this worker before it deletes the
  // installer, so the pointer outlives its use here.
  state.making = QtConcurrent::run([gui, installer = state.installer] {
    QOpenGLContext* context = makeGlobalContext(gui);
    QMetaObject::invokeMethod(
        installer, [] { ensureSharedOpenGlContexts(); }, Qt::QueuedConnection);
    return context;
  });
}

void ensureSharedOpenGlContexts() {
  if (!hasGuiApplication()) return;
  SharedContextState& state = sharedContextState();
  if (state.installed || state.finished) return;
  if (state.making.isValid()) {
    install(state.making.result());
    return;
  }
  if (qt_gl_global_share_context() && !state.standIn) {
    state.installed = true;
    return;
  }
  // Set late on purpose when nothing prepared it; Qt warns once that it is
  // meant for before start-up.
  if (!QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts)) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  }
  install(makeGlobalContext(QThread::currentThread()));
}

void awaitSharedOpenGlContext() {
  if (!isInstallPending()) return;
  // Blocks until made: callers that can wait without holding the GUI thread
  // go through whenSharedOpenGlContextReady() first.
  startSharedOpenGlContext();
  install(sharedContextState().making.result());
}

void finishSharedOpenGlContexts() {
  SharedContextState& state = sharedContextState();
  state.finished = true;
  if (state.making.isValid() && !state.installed) delete state.making.result();
  state.making = {};
  delete state.installer;
  state.installer = nullptr;
  if (state.standIn) dropStandIn(nullptr);
}

}  // namespace vorn::platform
