#pragma once

#include "platform/platform_api.h"
#include <QPointer>
#include <QPropertyAnimation>
#include <QTimer>
#include <QWidget>

#include "platform/media/controls/desktop_controls_theme.h"

class QGraphicsOpacityEffect;
class QKeyEvent;
class QLabel;

namespace vorn::platform {

class ControlButton;
class MediaPlayer;
class SeekBar;
class VideoView;
class VolumeControl;

// The ready-made desktop controls of a video view: seek bar with buffered
// range, and a bottom bar with play or pause, volume, position and duration,
// full screen and the owner's own slots. They hide after the pointer rests
// for a while and come back when it moves; a press on the picture plays or
// pauses, a double click toggles full screen, the wheel changes the volume.
// Set them on the view with VideoView::setControls().
class VORN_PLATFORM_API DesktopControls : public QWidget {
  Q_OBJECT

 public:
  explicit DesktopControls(VideoView& view, DesktopControlsTheme theme = {},
                           QWidget* parent = nullptr);
  ~DesktopControls() override;

  // Rebuilds the bar and the key map.
  void setTheme(DesktopControlsTheme theme);
  const DesktopControlsTheme& theme() const { return theme_; }

  bool controlsVisible() const { return shown_; }
  void showControls();
  void hideControls();

  SeekBar* seekBar() const { return seekBar_; }
  QWidget* bar() const { return bar_; }

 signals:
  void controlsVisibilityChanged(bool visible);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  class Panel;

  void buildPanel();
  void watchPointer(QWidget* widget);
  void connectPlayer();
  MediaPlayer* player() const;
  void onPointerMoved();
  void playOrPause();
  void changeVolumeBy(double step);
  void seekBy(std::chrono::seconds step);
  bool handleKey(QKeyEvent& event);
  void updateFromPlayer();
  void layoutPanel();
  void setShown(bool shown);
  void applySubtitleInset();

  QPointer<VideoView> view_;
  DesktopControlsTheme theme_;
  Panel* panel_ = nullptr;
  QGraphicsOpacityEffect* opacity_ = nullptr;
  QPropertyAnimation fade_;
  SeekBar* seekBar_ = nullptr;
  QWidget* bar_ = nullptr;
  QPointer<ControlButton> playPause_;
  QPointer<VolumeControl> volume_;
  QPointer<QLabel> positionLabel_;
  QPointer<ControlButton> fullscreen_;
  QTimer hideTimer_;
  QList<QMetaObject::Connection> playerConnections_;
  double wheelRemainder_ = 0;
  bool shown_ = true;
};

// "m:ss" below an hour, "h:mm:ss" from an hour on.
QString formatMediaTime(std::chrono::microseconds time);

}  // namespace vorn::platform
