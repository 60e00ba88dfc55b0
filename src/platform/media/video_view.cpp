#include "platform/media/video_view.h"

#include <QDebug>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "platform/media/detached_player_call.h"
#include "platform/media/fullscreen_lock.h"
#include "platform/media/fullscreen_page.h"
#include "platform/media/video_image_view.h"
#include "platform/media/video_picture_choice.h"
#include "platform/media/video_surface.h"
#include "platform/system/shared_opengl_contexts.h"

namespace vorn::platform {

// Holds the picture and the controls; it is what moves into the full-screen
// page, and it takes the view's keyboard focus.
class VideoView::Stage : public QWidget {
 public:
  explicit Stage(VideoView& view) : QWidget(&view), view_(&view) {
    setFocusPolicy(Qt::StrongFocus);
    setObjectName(QStringLiteral("vornVideoStage"));
  }
  VideoView* view() const { return view_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (view_ && view_->handleKey(*event)) {
      event->accept();
      return;
    }
    QWidget::keyPressEvent(event);
  }
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    if (view_) view_->layoutStage();
  }

 private:
  QPointer<VideoView> view_;
};

VideoView::VideoView(QWidget* parent)
    : QWidget(parent),
      layout_(new QVBoxLayout(this)),
      stage_(new Stage(*this)),
      displayAwake_(DisplayAwake::system()) {
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->addWidget(stage_);
  setFocusProxy(stage_);
  picture_ = new QWidget(stage_);
  picture_->setAutoFillBackground(true);
  picture_->setFocusPolicy(Qt::NoFocus);
  applyFillColor();
  if (drawsVideoPicturesAsImages(this)) {
    showImagePicture();
  } else if (VideoSurface::isPlatformComposing()) {
    // The fill colour shows until the window's OpenGL can share with the
    // global context, made on a worker for the first OpenGL user.
    whenSharedOpenGlContextReady(this, [this] { showSurface(); });
  }
  connect(qApp, &QGuiApplication::applicationStateChanged, this,
          &VideoView::onApplicationStateChanged);
  connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
    if (settings_.pauseInBackground) pauseForBackground();
  });
  applyOutputSettings();
}

VideoView::~VideoView() {
  // The controls talk to the view while they go; the view's members must
  // still be there, so they go first.
  delete controls_;
  awakeHold_.reset();
  if (page_) {
    // The window stays as the owner left it, unless the view manages it.
    QWidget* window = page_->parentWidget();
    delete page_;  // takes the stage with it
    if (!onExitFullscreen_ && window) window->setWindowState(windowStateBeforeFullscreen_);
  }
}

void VideoView::setController(VideoController* controller) {
  if (controller == controller_) return;
  for (const auto& connection : playerConnections_) disconnect(connection);
  playerConnections_.clear();
  controller_ = controller;
  pausedForBackground_ = false;
  if (surface_) surface_->setController(controller);
  if (imagePicture_) imagePicture_->setController(controller);
  if (controller && controller->player()) {
    playerConnections_.append(connect(controller->player(), &MediaPlayer::playingChanged, this,
                                      &VideoView::updateDisplayAwake));
    playerConnections_.append(connect(controller->player(), &MediaPlayer::released, this,
                                      &VideoView::updateDisplayAwake));
    playerConnections_.append(
        connect(controller, &QObject::destroyed, this, [this] { setController(nullptr); }));
  }
  applyOutputSettings();
  updateDisplayAwake();
  emit controllerChanged(controller);
}

void VideoView::setSettings(const VideoViewSettings& settings) {
  if (settings == settings_) return;
  settings_ = settings;
  applyFillColor();
  applyOutputSettings();
  updateDisplayAwake();
}

void VideoView::setControls(QWidget* controls) {
  if (controls == controls_) return;
  delete controls_;
  controls_ = controls;
  if (controls_) {
    controls_->setParent(stage_);
    controls_->show();
    controls_->raise();
  }
  layoutStage();
}

void VideoView::setFullscreenCallbacks(FullscreenCallback onEnter, FullscreenCallback onExit) {
  onEnterFullscreen_ = std::move(onEnter);
  onExitFullscreen_ = std::move(onExit);
}

void VideoView::setDisplayAwake(std::shared_ptr<DisplayAwake> displayAwake) {
  awakeHold_.reset();
  displayAwake_ = std::move(displayAwake);
  updateDisplayAwake();
}

void VideoView::setSubtitleBottomInset(double inset) {
  if (inset == subtitleBottomInset_) return;
  subtitleBottomInset_ = inset;
  applyOutputSettings();
}

VideoView* VideoView::of(const QWidget* widget) {
  for (const QWidget* current = widget; current; current = current->parentWidget()) {
    if (auto* stage = dynamic_cast<const Stage*>(current)) return stage->view();
    if (auto* view = qobject_cast<const VideoView*>(current)) return const_cast<VideoView*>(view);
  }
  return nullptr;
}

void VideoView::showSurface() {
  if (!VideoSurface::isSupported()) return;
  surface_ = new VideoSurface(stage_);
  surface_->setController(controller_);
  replacePicture(surface_);
  emit surfaceShown(surface_);
}

void VideoView::showImagePicture() {
  imagePicture_ = new VideoImageView(stage_);
  imagePicture_->setController(controller_);
  replacePicture(imagePicture_);
}

// The plain filled widget makes way for `picture`, under the controls.
void VideoView::replacePicture(QWidget* picture) {
  QWidget* fill = picture_;
  picture_ = picture;
  delete fill;
  picture_->setFocusPolicy(Qt::NoFocus);
  picture_->lower();
  picture_->show();
  applyFillColor();
  layoutStage();
}

bool VideoView::handleKey(QKeyEvent& event) {
  if (keyHandler_ && keyHandler_(event)) return true;
  return controlsKeyHandler_ && controlsKeyHandler_(event);
}

void VideoView::layoutStage() {
  picture_->setGeometry(stage_->rect());
  if (controls_) controls_->setGeometry(stage_->rect());
  applyOutputSettings();
}

void VideoView::applyFillColor() {
  if (surface_) {
    surface_->setFillColor(settings_.fillColor);
  } else if (imagePicture_) {
    imagePicture_->setSettings(settings_);
  } else {
    QPalette palette = picture_->palette();
    palette.setColor(QPalette::Window, settings_.fillColor);
    picture_->setPalette(palette);
  }
}

void VideoView::applyOutputSettings() {
  if (!controller_) return;
  VideoOutputSettings output =
      withViewSettings(controller_->outputSettings(), settings_, stage_->height());
  output.subtitleBottomInset = subtitleBottomInset_;
  controller_->setOutputSettings(output);
}

void VideoView::updateDisplayAwake() {
  MediaPlayer* player = controller_ ? controller_->player() : nullptr;
  const bool wanted = settings_.keepDisplayAwake && displayAwake_ && player &&
                      !player->isReleased() && player->state().playing;
  if (wanted && !awakeHold_) {
    awakeHold_ = displayAwake_->hold(QStringLiteral("Playing video"));
  } else if (!wanted) {
    awakeHold_.reset();
  }
}

void VideoView::onApplicationStateChanged(Qt::ApplicationState state) {
  if (state == Qt::ApplicationSuspended || state == Qt::ApplicationHidden) {
    if (settings_.pauseInBackground) pauseForBackground();
  } else if (state == Qt::ApplicationActive && pausedForBackground_) {
    pausedForBackground_ = false;
    MediaPlayer* player = controller_ ? controller_->player() : nullptr;
    if (settings_.resumeInForeground && player && !player->isReleased()) {
      runDetachedPlayerCall(player->play(), QStringLiteral("play "));
    }
  }
}

void VideoView::pauseForBackground() {
  MediaPlayer* player = controller_ ? controller_->player() : nullptr;
  if (!player || player->isReleased() || !player->state().playing) return;
  pausedForBackground_ = true;
  runDetachedPlayerCall(player->pause(), QStringLiteral("pause "));
}

QCoro::Task<void> VideoView::enterFullscreen() { return underLock(FullscreenChange::Enter); }

QCoro::Task<void> VideoView::exitFullscreen() { return underLock(FullscreenChange::Exit); }

QCoro::Task<void> VideoView::toggleFullscreen() { return underLock(FullscreenChange::Toggle); }

QCoro::Task<void> VideoView::underLock(FullscreenChange change) {
  QPointer<VideoView> self(this);
  QPointer<FullscreenLock> lock(&FullscreenLock::of(this));
  co_await lock->lock();
  std::exception_ptr failure;
  try {
    if (self) {
      const bool enter = change == FullscreenChange::Enter ||
                         (change == FullscreenChange::Toggle && !self->isFullscreen());
      if (enter) {
        co_await self->enterFullscreenWhileLocked();
      } else {
        co_await self->exitFullscreenWhileLocked();
      }
    }
  } catch (...) {
    failure = std::current_exception();
  }
  if (lock) lock->unlock();
  if (failure) std::rethrow_exception(failure);
}

QCoro::Task<void> VideoView::enterFullscreenWhileLocked() {
  QWidget* window = this->window();
  if (page_ || window == this) co_return;
  page_ = new FullscreenPage(*this, window);
  layout_->removeWidget(stage_);
  stage_->setParent(page_);
  page_->setContent(stage_);
  stage_->show();
  page_->show();
  page_->raise();
  stage_->setFocus(Qt::OtherFocusReason);
  emit fullscreenChanged(true);
  if (onEnterFullscreen_) {
    co_await onEnterFullscreen_();
  } else {
    windowStateBeforeFullscreen_ = window->windowState();
    window->setWindowState(window->windowState() | Qt::WindowFullScreen);
  }
}

QCoro::Task<void> VideoView::exitFullscreenWhileLocked() {
  if (!page_) co_return;
  QWidget* window = page_->parentWidget();
  stage_->setParent(this);
  layout_->addWidget(stage_);
  stage_->show();
  delete page_;  // holds nothing of the view's any more
  stage_->setFocus(Qt::OtherFocusReason);
  emit fullscreenChanged(false);
  if (onExitFullscreen_) {
    co_await onExitFullscreen_();
  } else if (window) {
    window->setWindowState(windowStateBeforeFullscreen_);
  }
}

}  // namespace vorn::platform
