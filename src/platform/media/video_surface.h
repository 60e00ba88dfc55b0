#pragma once

#include "platform/platform_api.h"
#include <QColor>
#include <QMetaObject>
#include <QOpenGLWidget>
#include <QPointer>
#include <memory>

#include "platform/media/video_controller.h"
#include "platform/media/video_renderer.h"

namespace vorn::platform {

// A QOpenGLWidget that draws a player's picture through its renderer. When
// the GL context goes away the renderer is shut down with it, and the next
// context gets a new one.
class VORN_PLATFORM_API VideoSurface : public QOpenGLWidget {
  Q_OBJECT

 public:
  explicit VideoSurface(QWidget* parent = nullptr);
  ~VideoSurface() override;

  // Whether the platform can draw OpenGL widgets at all: not so on the
  // offscreen platform that headless tests use, with or without a display.
  static bool isSupported();
  // Whether the platform composes OpenGL widgets into its windows, before
  // any OpenGL is set up.
  static bool isPlatformComposing();

  void setController(VideoController* controller);
  VideoController* controller() const { return controller_; }
  void setFillColor(const QColor& color);

  // How many renderers were set up so far (one per GL context and controller).
  int rendererStarts() const { return rendererStarts_; }

 signals:
  // A new video frame was drawn.
  void frameRendered();

 protected:
  void initializeGL() override;
  void paintGL() override;

 private:
  void startRenderer();
  void stopRenderer();

  QPointer<VideoController> controller_;
  std::unique_ptr<VideoRenderer> renderer_;
  QMetaObject::Connection contextGone_;
  QColor fillColor_ = Qt::black;
  int rendererStarts_ = 0;
};

}  // namespace vorn::platform
