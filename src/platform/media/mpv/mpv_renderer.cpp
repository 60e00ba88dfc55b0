#include "platform/media/mpv/mpv_renderer.h"

#include <QtGui/qguiapplication_platform.h>
#include <mpv/render_gl.h>

#include <QGuiApplication>
#include <QMetaObject>
#include <QOpenGLContext>
#include <QOpenGLWidget>

#include "platform/core/errors.h"
#include "platform/media/mpv/mpv_session.h"
#include "platform/system/software_opengl.h"

namespace vorn::platform::mpv {
namespace {

void* glProcAddress(void*, const char* name) {
  QOpenGLContext* context = QOpenGLContext::currentContext();
  return context ? reinterpret_cast<void*>(context->getProcAddress(name)) : nullptr;
}

}  // namespace

MpvRenderer::MpvRenderer(std::shared_ptr<MpvSession> session) : session_(session) {
  session->renderers.insert(this);
}

MpvRenderer::~MpvRenderer() {
  if (context_) {
    // Best effort: the owner should have called shutdown() with its context
    // current; the engine still needs the context freed before it ends.
    if (surface_) surface_->makeCurrent();
    freeContext();
    if (surface_) surface_->doneCurrent();
  }
  if (auto session = session_.lock()) session->renderers.erase(this);
}

void MpvRenderer::initialize(QOpenGLWidget& surface, std::function<void()> frameReady) {
  auto session = session_.lock();
  if (!session || !session->handle || context_) return;
  surface_ = &surface;
  frameReady_ = std::move(frameReady);

  mpv_opengl_init_params glInit{&glProcAddress, nullptr};
  int advancedControl = 0;
  std::vector<mpv_render_param> params{
      {MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_OPENGL)},
      {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &glInit},
      {MPV_RENDER_PARAM_ADVANCED_CONTROL, &advancedControl},
  };
#if QT_CONFIG(xcb)
  // Hardware decoding hands frames over through the display connection.
  if (auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>()) {
    if (x11->display()) params.push_back({MPV_RENDER_PARAM_X11_DISPLAY, x11->display()});
  }
#endif
  params.push_back({MPV_RENDER_PARAM_INVALID, nullptr});
  // The engine's OpenGL output refuses a renderer that draws on the
  // processor unless allowed; allowed only when that is the renderer here
  // (llvmpipe under Wine and Xvfb).
  if (isSoftwareOpenGlRenderer(currentOpenGlRenderer())) {
    mpv_set_property_string(session->handle, "opengl-sw", "yes");
  }

  if (int rc = mpv_render_context_create(&context_, session->handle, params.data()); rc < 0) {
    context_ = nullptr;
    throw Error(QStringLiteral("video output failed: %1").arg(mpv_error_string(rc)));
  }
  relay_ = new QObject();
  mpv_render_context_set_update_callback(context_, &MpvRenderer::onEngineUpdate, this);
  selectVideoAgain(session->handle);
}

void MpvRenderer::selectVideoAgain(mpv_handle* handle) {
  // The video track is deselected while the engine has no render context
  // (see MpvPlayer), and the engine may have dropped it when a context went
  // away; it still says "auto" for a dropped track, so only a change of the
  // value selects it again. There is at most one render context per engine.
  const char* none = "no";
  const char* automatic = "auto";
  mpv_set_property_async(handle, 0, "vid", MPV_FORMAT_STRING, &none);
  mpv_set_property_async(handle, 0, "vid", MPV_FORMAT_STRING, &automatic);
}

void MpvRenderer::onEngineUpdate(void* renderer) {
  // Engine thread: only hand over to the GUI thread.
  auto* self = static_cast<MpvRenderer*>(renderer);
  if (self->updatePosted_.exchange(true)) return;
  QMetaObject::invokeMethod(
      self->relay_, [self] { self->handleEngineUpdate(); }, Qt::QueuedConnection);
}

void MpvRenderer::handleEngineUpdate() {
  updatePosted_ = false;
  if (!context_) return;
  if (mpv_render_context_update(context_) & MPV_RENDER_UPDATE_FRAME) {
    framePending_ = true;
    if (frameReady_) frameReady_();
  }
}

bool MpvRenderer::render(unsigned fbo, QSize size) {
  if (!context_) return false;
  mpv_opengl_fbo target{static_cast<int>(fbo), size.width(), size.height(), 0};
  int flipY = 1;
  // Rendering runs on the GUI thread that both windows share: never wait
  // there for a frame's display time. The update callback paces the frames.
  int blockForTargetTime = 0;
  mpv_render_param params[] = {
      {MPV_RENDER_PARAM_OPENGL_FBO, &target},
      {MPV_RENDER_PARAM_FLIP_Y, &flipY},
      {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &blockForTargetTime},
      {MPV_RENDER_PARAM_INVALID, nullptr},
  };
  mpv_render_context_render(context_, params);
  const bool drewNewFrame = framePending_;
  framePending_ = false;
  return drewNewFrame;
}

void MpvRenderer::shutdown() {
  if (!context_) return;
  if (auto session = session_.lock(); session && session->handle) {
    // No picture without a context: the media goes on without its video.
    const char* none = "no";
    mpv_set_property_async(session->handle, 0, "vid", MPV_FORMAT_STRING, &none);
  }
  freeContext();
}

void MpvRenderer::detachFromPlayer() {
  if (context_) {
    const bool makeCurrent = surface_ && surface_->context();
    if (makeCurrent) surface_->makeCurrent();
    freeContext();
    if (makeCurrent) surface_->doneCurrent();
  }
  session_.reset();
}

void MpvRenderer::freeContext() {
  if (!context_) return;
  // After this returns the engine no longer calls onEngineUpdate.
  mpv_render_context_set_update_callback(context_, nullptr, nullptr);
  mpv_render_context_free(context_);
  context_ = nullptr;
  delete relay_;  // drops an update call still queued for it
  relay_ = nullptr;
  updatePosted_ = false;
  framePending_ = false;
}

}  // namespace vorn::platform::mpv
