#include "platform/media/video_image_view.h"

#include <QDebug>
#include <QPaintEvent>
#include <QPainter>
#include <QWindow>

namespace vorn::platform {

VideoImageView::VideoImageView(QWidget* parent) : QWidget(parent) {
  // Every pixel is painted: nothing under the view needs painting first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

VideoImageView::~VideoImageView() { stopRenderer(); }

void VideoImageView::setController(VideoController* controller) {
  if (controller == controller_) return;
  stopRenderer();
  QObject::disconnect(controllerGone_);
  controller_ = controller;
  frame_ = QImage();
  framesDrawn_ = 0;
  if (controller_) {
    controllerGone_ =
        connect(controller_, &QObject::destroyed, this, [this] { setController(nullptr); });
    applyOutputSettings();
    startRenderer();
  }
  update();
}

void VideoImageView::setSettings(const VideoViewSettings& settings) {
  if (settings == settings_) return;
  settings_ = settings;
  applyOutputSettings();
  update();
}

void VideoImageView::startRenderer() {
  renderer_ = controller_->createImageRenderer();
  if (!renderer_) return;
  try {
    renderer_->start([view = QPointer<VideoImageView>(this)](QImage frame) {
      if (view) view->takeFrame(std::move(frame));
    });
  } catch (const std::exception& error) {
    qWarning().noquote() << QStringLiteral("播放器 视频输出失败: %1").arg(error.what());
    renderer_.reset();
    return;
  }
  drawingSize_ = QSize();
  updateDrawingSize();
}

void VideoImageView::stopRenderer() {
  if (!renderer_) return;
  renderer_->stop();
  renderer_.reset();
  drawingSize_ = QSize();
}

void VideoImageView::applyOutputSettings() {
  if (!controller_) return;
  controller_->setOutputSettings(
      withViewSettings(controller_->outputSettings(), settings_, height()));
}

// The frames are drawn at the view's size in device pixels while some of it
// can be seen; a view scrolled out of its window has an empty visible region.
bool VideoImageView::canBeSeen() const {
  if (!isVisible()) return false;
  const QWindow* window = this->window()->windowHandle();
  return window != nullptr && window->isExposed() && !visibleRegion().isEmpty();
}

void VideoImageView::updateDrawingSize() {
  if (!renderer_) return;
  const bool seen = canBeSeen();
  const QSize size = seen ? (QSizeF(this->size()) * devicePixelRatioF()).toSize() : QSize();
  if (size == drawingSize_) return;
  drawingSize_ = size;
  renderer_->setDrawingSize(size);
}

void VideoImageView::takeFrame(QImage frame) {
  // Every frame, drawn or passed over, looks again whether the view is seen:
  // a scroll that brings it back moves only its ancestors.
  updateDrawingSize();
  if (frame.isNull()) return;
  ++framesDrawn_;
  frame_ = std::move(frame);
  update();
}

void VideoImageView::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QRectF target(rect());
  if (frame_.isNull()) {
    painter.fillRect(event->rect(), settings_.fillColor);
    return;
  }
  // A frame drawn before a resize is stretched until the next one comes.
  painter.drawImage(target, frame_);
}

void VideoImageView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  applyOutputSettings();
  updateDrawingSize();
}

void VideoImageView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  updateDrawingSize();
}

void VideoImageView::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  updateDrawingSize();
}

}  // namespace vorn::platform
