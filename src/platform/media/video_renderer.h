#pragma once

#include <QSize>
#include <functional>

class QOpenGLWidget;

namespace vorn::platform {

// The picture output of one player into one OpenGL surface. Every call runs on
// the GUI thread with the surface's GL context current.
class VideoRenderer {
 public:
  virtual ~VideoRenderer() = default;

  // Sets up drawing into `surface`. `frameReady` is called on the GUI thread
  // whenever a new frame is waiting to be drawn.
  virtual void initialize(QOpenGLWidget& surface, std::function<void()> frameReady) = 0;
  // Draws the current picture into the framebuffer `fbo` of `size` device
  // pixels; returns whether a new video frame was drawn.
  virtual bool render(unsigned fbo, QSize size) = 0;
  // Frees what initialize() set up; the renderer draws nothing afterwards.
  virtual void shutdown() = 0;
};

}  // namespace vorn::platform
