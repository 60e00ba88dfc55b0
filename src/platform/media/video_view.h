#pragma once

#include "platform/platform_api.h"
#include <qcoro/qcorotask.h>

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include "platform/media/display_awake.h"
#include "platform/media/fullscreen_page.h"
#include "platform/media/video_controller.h"
#include "platform/media/video_view_settings.h"

class QKeyEvent;
class QVBoxLayout;

namespace vorn::platform {

class VideoImageView;
class VideoSurface;

// The video view: a player's picture with its controls over it, the view
// settings, keeping the display awake while playing, and full screen as a
// page of the same window. The picture and the controls move into the
// full-screen page and back; the GL surface never leaves its window. In a
// window that draws video pictures as images (drawVideoPicturesAsImages) the
// picture is a VideoImageView instead of the GL surface, chosen when the view
// is made.
class VORN_PLATFORM_API VideoView : public QWidget {
  Q_OBJECT

 public:
  using KeyHandler = std::function<bool(QKeyEvent& event)>;
  using FullscreenCallback = std::function<QCoro::Task<void>()>;

  explicit VideoView(QWidget* parent = nullptr);
  ~VideoView() override;

  // Not owned. Null shows the fill colour only.
  void setController(VideoController* controller);
  VideoController* controller() const { return controller_; }

  void setSettings(const VideoViewSettings& settings);
  const VideoViewSettings& settings() const { return settings_; }

  // Laid over the picture, here and in full screen; owned by the view. Null
  // removes them.
  void setControls(QWidget* controls);
  QWidget* controls() const { return controls_; }

  // Key presses while the view (or its full-screen page) has focus go to the
  // key handler first, then to the controls' key handler; each returns
  // whether it handled the key.
  void setKeyHandler(KeyHandler handler) { keyHandler_ = std::move(handler); }
  void setControlsKeyHandler(KeyHandler handler) { controlsKeyHandler_ = std::move(handler); }

  // Called after the full-screen page opened and after it closed. Without
  // them the top-level window itself enters and leaves full screen.
  void setFullscreenCallbacks(FullscreenCallback onEnter, FullscreenCallback onExit);

  // Defaults to DisplayAwake::system().
  void setDisplayAwake(std::shared_ptr<DisplayAwake> displayAwake);
  bool isKeepingDisplayAwake() const { return awakeHold_ != nullptr; }

  // Room the controls take at the bottom; subtitles are moved above it.
  void setSubtitleBottomInset(double inset);

  bool isFullscreen() const { return page_ != nullptr; }
  // Each takes the window's FullscreenLock.
  QCoro::Task<void> enterFullscreen();
  QCoro::Task<void> exitFullscreen();
  QCoro::Task<void> toggleFullscreen();
  // For callers already holding the window's FullscreenLock.
  QCoro::Task<void> exitFullscreenWhileLocked();

  // Null on a platform without OpenGL, where the view shows its fill colour,
  // and until the global OpenGL context is made where the program shares
  // contexts (surfaceShown() tells when it comes).
  VideoSurface* surface() const { return surface_; }
  // The picture drawn into images, in a window that draws them so; else null.
  VideoImageView* imagePicture() const { return imagePicture_; }
  // The view whose picture or controls contain `widget`, in the window or in
  // full screen; null when there is none.
  static VideoView* of(const QWidget* widget);

 signals:
  void fullscreenChanged(bool fullscreen);
  void controllerChanged(vorn::platform::VideoController* controller);
  void surfaceShown(vorn::platform::VideoSurface* surface);

 private:
  class Stage;
  friend class Stage;

  bool handleKey(QKeyEvent& event);
  void showSurface();
  void showImagePicture();
  void replacePicture(QWidget* picture);
  void layoutStage();
  void applyOutputSettings();
  void applyFillColor();
  void updateDisplayAwake();
  void onApplicationStateChanged(Qt::ApplicationState state);
  void pauseForBackground();
  enum class FullscreenChange { Enter, Exit, Toggle };
  QCoro::Task<void> underLock(FullscreenChange change);
  QCoro::Task<void> enterFullscreenWhileLocked();

  QVBoxLayout* layout_;
  Stage* stage_;
  VideoSurface* surface_ = nullptr;
  VideoImageView* imagePicture_ = nullptr;
  // The surface, the image picture, or a plain filled widget without either.
  QWidget* picture_;
  QPointer<QWidget> controls_;
  QPointer<FullscreenPage> page_;
  QPointer<VideoController> controller_;
  QList<QMetaObject::Connection> playerConnections_;
  VideoViewSettings settings_;
  KeyHandler keyHandler_;
  KeyHandler controlsKeyHandler_;
  FullscreenCallback onEnterFullscreen_;
  FullscreenCallback onExitFullscreen_;
  Qt::WindowStates windowStateBeforeFullscreen_ = Qt::WindowNoState;
  std::shared_ptr<DisplayAwake> displayAwake_;
  std::unique_ptr<DisplayAwake::Hold> awakeHold_;
  double subtitleBottomInset_ = 0;
  bool pausedForBackground_ = false;
};

}  // namespace vorn::platform
