#include "platform/system/shared_opengl_contexts.h"

#include <QCoreApplication>
#include <QFuture>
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
  bool installed = false;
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

void install(QOpenGLContext* context) {
  SharedContextState& state = sharedContextState();
  state.installed = true;
  if (context) context->setParent(QCoreApplication::instance());
  qt_gl_set_global_share_context(context);
  delete state.standIn;
  state.standIn = nullptr;
}

}  // namespace

void prepareSharedOpenGlContexts() {
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  SharedContextState& state = sharedContextState();
  if (qt_gl_global_share_context() || state.standIn) return;
  state.standIn = new QOpenGLContext;
  qt_gl_set_global_share_context(state.standIn);
}

void startSharedOpenGlContext() {
  SharedContextState& state = sharedContextState();
  if (!hasGuiApplication() || state.installed || state.making.isValid()) return;
  QThread* gui = QCoreApplication::instance()->thread();
  state.making = QtConcurrent::run([gui] {
    QOpenGLContext* context = makeGlobalContext(gui);
    if (QCoreApplication* application = QCoreApplication::instance()) {
      QMetaObject::invokeMethod(
          application, [] { ensureSharedOpenGlContexts(); }, Qt::QueuedConnection);
    }
    return context;
  });
}

void ensureSharedOpenGlContexts() {
  if (!hasGuiApplication()) return;
  SharedContextState& state = sharedContextState();
  if (state.installed) return;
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

}  // namespace vorn::platform
