#pragma once

#include "platform/platform_api.h"
#include <QImage>
#include <QPointer>
#include <QWidget>
#include <memory>

#include "platform/media/video_controller.h"
#include "platform/media/video_image_renderer.h"
#include "platform/media/video_view_settings.h"

namespace vorn::platform {

// A player's picture as a plain widget, without controls: the engine draws
// each frame into an image at the size the view is shown (VideoImageRenderer)
// and the view paints it. Unlike VideoView it needs no OpenGL, so its window
// is not composed through OpenGL. While nobody can see the picture (the view
// hidden, or scrolled out of its window) the frames are passed over undrawn.
class VORN_PLATFORM_API VideoImageView : public QWidget {
  Q_OBJECT

 public:
  explicit VideoImageView(QWidget* parent = nullptr);
  ~VideoImageView() override;

  // Not owned. Null shows the fill colour only.
  void setController(VideoController* controller);
  VideoController* controller() const { return controller_; }

  // The picture's fit, fill colour, alignment and filter quality.
  void setSettings(const VideoViewSettings& settings);
  const VideoViewSettings& settings() const { return settings_; }

  // Device pixels the frames are drawn at; empty while nobody can see them.
  QSize drawingSize() const { return drawingSize_; }
  bool hasFrame() const { return !frame_.isNull(); }
  QSize frameSize() const { return frame_.size(); }
  // Frames drawn for this view since its controller was set.
  quint64 framesDrawn() const { return framesDrawn_; }


 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void startRenderer();
  void stopRenderer();
  void applyOutputSettings();
  bool canBeSeen() const;
  void updateDrawingSize();
  void takeFrame(QImage frame);

  QPointer<VideoController> controller_;
  QMetaObject::Connection controllerGone_;
  std::unique_ptr<VideoImageRenderer> renderer_;
  VideoViewSettings settings_;
  QSize drawingSize_;
  QImage frame_;
  quint64 framesDrawn_ = 0;
};

}  // namespace vorn::platform
