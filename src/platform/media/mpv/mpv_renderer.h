#pragma once

#include <QPointer>
#include <atomic>
#include <functional>
#include <memory>

#include "platform/media/video_renderer.h"

struct mpv_handle;
struct mpv_render_context;
class QObject;
class QOpenGLWidget;

namespace vorn::platform::mpv {

struct MpvSession;

// Draws a player's picture through the engine's OpenGL render interface.
class MpvRenderer final : public VideoRenderer {
 public:
  explicit MpvRenderer(std::shared_ptr<MpvSession> session);
  ~MpvRenderer() override;

  void initialize(QOpenGLWidget& surface, std::function<void()> frameReady) override;
  bool render(unsigned fbo, QSize size) override;
  void shutdown() override;

  // The player is going away: frees the render context now, with the
  // surface's GL context made current. The engine requires this before the
  // handle is destroyed.
  void detachFromPlayer();

 private:
  static void onEngineUpdate(void* renderer);
  static void selectVideoAgain(mpv_handle* handle);
  void handleEngineUpdate();
  void freeContext();

  std::weak_ptr<MpvSession> session_;
  mpv_render_context* context_ = nullptr;
  QPointer<QOpenGLWidget> surface_;
  QObject* relay_ = nullptr;  // receives the engine's update calls on the GUI thread
  std::function<void()> frameReady_;
  std::atomic<bool> updatePosted_{false};
  bool framePending_ = false;
};

}  // namespace vorn::platform::mpv
