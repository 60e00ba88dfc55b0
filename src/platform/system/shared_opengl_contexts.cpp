#include "platform/system/shared_opengl_contexts.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QOpenGLContext>

// QtGui's hooks for its global share context: exported by the library, not
// declared in its public headers.
QOpenGLContext* qt_gl_global_share_context();
void qt_gl_set_global_share_context(QOpenGLContext* context);

namespace vorn::platform {

void ensureSharedOpenGlContexts() {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
  if (qt_gl_global_share_context()) return;
  // Set late on purpose; Qt warns once that it is meant for before start-up.
  if (!QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts)) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  }
  auto* context = new QOpenGLContext(QCoreApplication::instance());
  if (!context->create()) {
    delete context;
    return;
  }
  qt_gl_set_global_share_context(context);
}

}  // namespace vorn::platform
