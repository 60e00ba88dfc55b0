#include "platform/media/video_surface.h"

#include <QDebug>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include "platform/system/shared_opengl_contexts.h"

// QtGui's global share context: exported by the library, not declared in its
// public headers.
QOpenGLContext* qt_gl_global_share_context();

namespace vorn::platform {

bool VideoSurface::isSupported() {
  static const bool supported = [] {
    if (!isPlatformComposing()) return false;
    // Where the global context is made (on a worker), whether
    // it could be made answers this without another context here.
    awaitSharedOpenGlContext();
    if (const QOpenGLContext* global = qt_gl_global_share_context(); global && global->isValid()) {
      return true;
    }
    QOpenGLContext probe;
    return probe.create();
  }();
  return supported;
}

bool VideoSurface::isPlatformComposing() {
  // These platforms compose no OpenGL widgets into their windows, even where
  // they can make a GL context (offscreen does, through GLX, when DISPLAY
  // is set).
  const QString platform = QGuiApplication::platformName();
  return platform != u"offscreen" && platform != u"minimal";
}

namespace {

// `parent`, once the global context is installed. A QOpenGLWidget's window
// makes its OpenGL composition as soon as it gets the widget (in the base
// class's constructor, when given a parent) or is made; it and the widget's
// own context share with the global context only if it is installed by
// then, which a page in the same window needs.
QWidget* afterSharedContexts(QWidget* parent) {
  awaitSharedOpenGlContext();
  return parent;
}

}  // namespace

VideoSurface::VideoSurface(QWidget* parent) : QOpenGLWidget(afterSharedContexts(parent)) {
  setUpdateBehavior(QOpenGLWidget::NoPartialUpdate);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

VideoSurface::~VideoSurface() {
  // QOpenGLWidget destroys the context after this class is gone.
  QObject::disconnect(contextGone_);
  if (renderer_) {
    makeCurrent();
    stopRenderer();
    doneCurrent();
  }
}

void VideoSurface::setController(VideoController* controller) {
  if (controller == controller_) return;
  const bool hasContext = context() != nullptr;
  if (hasContext) makeCurrent();
  stopRenderer();
  controller_ = controller;
  if (hasContext) {
    startRenderer();
    doneCurrent();
  }
  update();
}

void VideoSurface::setFillColor(const QColor& color) {
  fillColor_ = color;
  update();
}

void VideoSurface::initializeGL() {
  // A context that is about to go (the widget moved to another top-level
  // window, or the platform lost it) takes the render context with it; the
  // next initializeGL() builds it again.
  QObject::disconnect(contextGone_);
  contextGone_ = connect(
      context(), &QOpenGLContext::aboutToBeDestroyed, this,
      [this] {
        makeCurrent();
        stopRenderer();
        doneCurrent();
      },
      Qt::DirectConnection);
  stopRenderer();
  startRenderer();
}

void VideoSurface::startRenderer() {
  if (!controller_) return;
  renderer_ = controller_->createRenderer();
  if (!renderer_) return;
  try {
    renderer_->initialize(*this, [surface = QPointer<VideoSurface>(this)] {
      if (surface) surface->update();
    });
    ++rendererStarts_;
  } catch (const std::exception& error) {
    qWarning().noquote() << QStringLiteral("播放器 视频输出失败: %1").arg(error.what());
    renderer_.reset();
  }
}

void VideoSurface::stopRenderer() {
  if (!renderer_) return;
  renderer_->shutdown();
  renderer_.reset();
}

void VideoSurface::paintGL() {
  QOpenGLFunctions* gl = context()->functions();
  gl->glClearColor(fillColor_.redF(), fillColor_.greenF(), fillColor_.blueF(), 1.0f);
  gl->glClear(GL_COLOR_BUFFER_BIT);
  if (!renderer_) return;
  const qreal ratio = devicePixelRatioF();
  const QSize pixels(qRound(width() * ratio), qRound(height() * ratio));
  if (renderer_->render(defaultFramebufferObject(), pixels)) emit frameRendered();
}

}  // namespace vorn::platform
