#include "platform/media/controls/desktop_controls.h"

#include <QDebug>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

#include "platform/media/controls/control_button.h"
#include "platform/media/controls/seek_bar.h"
#include "platform/media/controls/volume_control.h"
#include "platform/media/detached_player_call.h"
#include "platform/media/media_player.h"
#include "platform/media/video_view.h"

namespace vorn::platform {
namespace {

using std::chrono::microseconds;

}  // namespace

QString formatMediaTime(microseconds time) {
  const long long total = std::max<long long>(0, time.count() / 1'000'000);
  const long long hours = total / 3600;
  const long long minutes = (total % 3600) / 60;
  const long long seconds = total % 60;
  if (hours > 0) {
    return QStringLiteral("%1:%2:%3")
        .arg(hours)
        .arg(minutes, 2, 10, QChar(u'0'))
        .arg(seconds, 2, 10, QChar(u'0'));
  }
  return QStringLiteral("%1:%2").arg(minutes).arg(seconds, 2, 10, QChar(u'0'));
}

// The seek strip and the bar; takes the presses that land on it, so that they
// do not reach the picture, and draws a backdrop for the white controls.
class DesktopControls::Panel : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    QLinearGradient backdrop(0, 0, 0, height());
    backdrop.setColorAt(0, Qt::transparent);
    backdrop.setColorAt(1, QColor::fromRgba(controls_style::kBackdropColor));
    painter.fillRect(rect(), backdrop);
  }
  void mousePressEvent(QMouseEvent* event) override { event->accept(); }
  void mouseDoubleClickEvent(QMouseEvent* event) override { event->accept(); }
};

DesktopControls::DesktopControls(VideoView& view, DesktopControlsTheme theme, QWidget* parent)
    : QWidget(parent), view_(&view), theme_(std::move(theme)) {
  setMouseTracking(true);
  setAttribute(Qt::WA_Hover);
  setFocusPolicy(Qt::NoFocus);
  hideTimer_.setSingleShot(true);
  connect(&hideTimer_, &QTimer::timeout, this, &DesktopControls::hideControls);
  fade_.setPropertyName("opacity");
  connect(&fade_, &QPropertyAnimation::finished, this, [this] {
    if (!shown_ && panel_) panel_->hide();
  });
  buildPanel();
  connect(&view, &VideoView::controllerChanged, this, &DesktopControls::connectPlayer);
  connect(&view, &VideoView::fullscreenChanged, this, [this](bool fullscreen) {
    if (fullscreen_) {
      fullscreen_->setControlIcon(fullscreen ? ControlIcon::FullscreenExit
                                             : ControlIcon::Fullscreen);
    }
  });
  view.setControlsKeyHandler([controls = QPointer<DesktopControls>(this)](QKeyEvent& event) {
    return controls && controls->handleKey(event);
  });
  connectPlayer();
  applySubtitleInset();
  hideTimer_.start(theme_.hideDelay);
}

DesktopControls::~DesktopControls() {
  if (view_) {
    view_->setControlsKeyHandler({});
    view_->setSubtitleBottomInset(0);
  }
}

void DesktopControls::setTheme(DesktopControlsTheme theme) {
  theme_ = std::move(theme);
  buildPanel();
  updateFromPlayer();
  applySubtitleInset();
}

void DesktopControls::buildPanel() {
  delete panel_;
  panel_ = new Panel(this);
  opacity_ = new QGraphicsOpacityEffect(panel_);
  opacity_->setOpacity(shown_ ? 1.0 : 0.0);
  panel_->setGraphicsEffect(opacity_);
  fade_.setTargetObject(opacity_);
  fade_.setDuration(static_cast<int>(theme_.fadeDuration.count()));

  auto* column = new QVBoxLayout(panel_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  seekBar_ = new SeekBar(theme_, panel_);
  seekBar_->setVisible(theme_.displaySeekBar);
  column->addWidget(seekBar_);
  connect(seekBar_, &SeekBar::seekRequested, this, [this](microseconds position) {
    if (MediaPlayer* player = this->player())
      runDetachedPlayerCall(player->seek(position), QStringLiteral("控件跳转"));
  });

  bar_ = new QWidget(panel_);
  bar_->setFixedHeight(theme_.barHeight);
  auto* row = new QHBoxLayout(bar_);
  row->setContentsMargins(theme_.barSideMargin, 0, theme_.barSideMargin, 0);
  row->setSpacing(controls_style::kBarSpacing);
  column->addWidget(bar_);

  for (const ControlSlot& slot : theme_.bottomBar) {
    switch (slot.kind) {
      case ControlSlot::Kind::PlayPause:
        playPause_ = new ControlButton(theme_.buttonSize, theme_.buttonColor, bar_);
        playPause_->setControlIcon(ControlIcon::Play);
        connect(playPause_, &QAbstractButton::clicked, this, &DesktopControls::playOrPause);
        row->addWidget(playPause_);
        break;
      case ControlSlot::Kind::Volume:
        volume_ = new VolumeControl(theme_, bar_);
        connect(volume_, &VolumeControl::volumeRequested, this, [this](double volume) {
          if (MediaPlayer* player = this->player())
            runDetachedPlayerCall(player->setVolume(volume), QStringLiteral("控件音量"));
        });
        row->addWidget(volume_);
        break;
      case ControlSlot::Kind::Position: {
        positionLabel_ = new QLabel(bar_);
        QPalette palette = positionLabel_->palette();
        palette.setColor(QPalette::WindowText, QColor::fromRgba(controls_style::kTextColor));
        positionLabel_->setPalette(palette);
        // In the window's font: the user's family, weight and text size.
        row->addWidget(positionLabel_);
        break;
      }
      case ControlSlot::Kind::Spacer:
        row->addStretch(1);
        break;
      case ControlSlot::Kind::Fullscreen:
        fullscreen_ = new ControlButton(theme_.buttonSize, theme_.buttonColor, bar_);
        fullscreen_->setControlIcon(view_ && view_->isFullscreen() ? ControlIcon::FullscreenExit
                                                                   : ControlIcon::Fullscreen);
        connect(fullscreen_, &QAbstractButton::clicked, this, [this] {
          if (view_) runDetachedPlayerCall(view_->toggleFullscreen(), QStringLiteral("控件全屏"));
        });
        row->addWidget(fullscreen_);
        break;
      case ControlSlot::Kind::Custom:
        if (slot.build) {
          if (QWidget* widget = slot.build()) row->addWidget(widget);
        }
        break;
    }
  }
  watchPointer(panel_);
  panel_->setVisible(shown_);
  layoutPanel();
}

void DesktopControls::watchPointer(QWidget* widget) {
  widget->installEventFilter(this);
  widget->setMouseTracking(true);
  for (QWidget* child : widget->findChildren<QWidget*>()) {
    child->installEventFilter(this);
    child->setMouseTracking(true);
  }
}

bool DesktopControls::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::HoverMove:
    case QEvent::Enter:
    case QEvent::MouseButtonPress:
      onPointerMoved();
      break;
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

void DesktopControls::layoutPanel() {
  if (!panel_) return;
  const int height = panel_->sizeHint().height();
  panel_->setGeometry(0, this->height() - height, width(), height);
}

void DesktopControls::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutPanel();
}

MediaPlayer* DesktopControls::player() const {
  if (!view_ || !view_->controller()) return nullptr;
  MediaPlayer* player = view_->controller()->player();
  return player && !player->isReleased() ? player : nullptr;
}

void DesktopControls::connectPlayer() {
  for (const auto& connection : playerConnections_) disconnect(connection);
  playerConnections_.clear();
  if (MediaPlayer* player = this->player()) {
    for (auto signal : {&MediaPlayer::playingChanged}) {
      playerConnections_.append(connect(player, signal, this, &DesktopControls::updateFromPlayer));
    }
    playerConnections_.append(
        connect(player, &MediaPlayer::positionChanged, this, &DesktopControls::updateFromPlayer));
    playerConnections_.append(
        connect(player, &MediaPlayer::durationChanged, this, &DesktopControls::updateFromPlayer));
    playerConnections_.append(
        connect(player, &MediaPlayer::bufferChanged, this, &DesktopControls::updateFromPlayer));
    playerConnections_.append(
        connect(player, &MediaPlayer::volumeChanged, this, &DesktopControls::updateFromPlayer));
    playerConnections_.append(
        connect(player, &MediaPlayer::released, this, &DesktopControls::connectPlayer));
  }
  updateFromPlayer();
}

void DesktopControls::updateFromPlayer() {
  MediaPlayer* player = this->player();
  const MediaPlayerState state = player ? player->state() : MediaPlayerState{};
  if (playPause_)
    playPause_->setControlIcon(state.playing ? ControlIcon::Pause : ControlIcon::Play);
  if (volume_) volume_->setVolume(state.volume);
  seekBar_->setDuration(state.duration);
  seekBar_->setPosition(state.position);
  seekBar_->setBuffer(state.buffer);
  if (positionLabel_) {
    positionLabel_->setText(QStringLiteral("%1 / %2").arg(formatMediaTime(state.position),
                                                          formatMediaTime(state.duration)));
  }
}

void DesktopControls::setShown(bool shown) {
  if (shown == shown_) return;
  shown_ = shown;
  if (shown) panel_->show();
  fade_.stop();
  fade_.setStartValue(opacity_->opacity());
  fade_.setEndValue(shown ? 1.0 : 0.0);
  fade_.start();
  if (theme_.hideCursorWithControls) {
    if (shown) {
      unsetCursor();
    } else {
      setCursor(Qt::BlankCursor);
    }
  }
  applySubtitleInset();
  emit controlsVisibilityChanged(shown);
}

void DesktopControls::applySubtitleInset() {
  if (!view_) return;
  const bool moved = shown_ && theme_.moveSubtitlesWithControls;
  view_->setSubtitleBottomInset(moved ? panel_->sizeHint().height() : 0);
}

void DesktopControls::showControls() {
  setShown(true);
  hideTimer_.start(theme_.hideDelay);
}

void DesktopControls::hideControls() {
  hideTimer_.stop();
  setShown(false);
}

void DesktopControls::onPointerMoved() { showControls(); }

void DesktopControls::enterEvent(QEnterEvent* event) {
  QWidget::enterEvent(event);
  onPointerMoved();
}

void DesktopControls::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  // Leaving through a child (the bar) is no leaving of the player.
  if (!rect().contains(mapFromGlobal(QCursor::pos()))) hideControls();
}

void DesktopControls::mouseMoveEvent(QMouseEvent* event) {
  QWidget::mouseMoveEvent(event);
  onPointerMoved();
}

void DesktopControls::mousePressEvent(QMouseEvent* event) {
  if (view_) view_->setFocus(Qt::MouseFocusReason);
  onPointerMoved();
  if (event->button() == Qt::LeftButton && theme_.playPauseOnPress) playOrPause();
  event->accept();
}

void DesktopControls::mouseDoubleClickEvent(QMouseEvent* event) {
  // The second press of a double click is a press too.
  mousePressEvent(event);
  if (event->button() == Qt::LeftButton && theme_.toggleFullscreenOnDoubleClick && view_) {
    runDetachedPlayerCall(view_->toggleFullscreen(), QStringLiteral("控件全屏"));
  }
}

void DesktopControls::wheelEvent(QWheelEvent* event) {
  onPointerMoved();
  wheelRemainder_ += event->angleDelta().y() / 120.0;
  const int notches = static_cast<int>(wheelRemainder_);
  if (notches != 0) {
    wheelRemainder_ -= notches;
    changeVolumeBy(notches * theme_.wheelVolumeStep);
  }
  event->accept();
}

void DesktopControls::playOrPause() {
  if (theme_.onPlayPause) {
    theme_.onPlayPause();
    return;
  }
  MediaPlayer* player = this->player();
  if (!player) return;
  runDetachedPlayerCall(player->state().playing ? player->pause() : player->play(),
                        QStringLiteral("控件播放"));
}

void DesktopControls::changeVolumeBy(double step) {
  MediaPlayer* player = this->player();
  if (!player) return;
  runDetachedPlayerCall(player->setVolume(std::clamp(player->state().volume + step, 0.0, 100.0)),
                        QStringLiteral("控件音量"));
}

void DesktopControls::seekBy(std::chrono::seconds step) {
  MediaPlayer* player = this->player();
  if (!player) return;
  const microseconds target =
      std::max(microseconds{0}, player->state().position + microseconds(step));
  runDetachedPlayerCall(player->seek(target), QStringLiteral("控件跳转"));
}

bool DesktopControls::handleKey(QKeyEvent& event) {
  const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
  if (modifiers != Qt::NoModifier) return false;
  const int key = event.key();
  if (theme_.keyBindings) {
    for (const KeyBinding& binding : *theme_.keyBindings) {
      if (binding.key == key && binding.action) {
        binding.action();
        return true;
      }
    }
    return false;
  }
  switch (key) {
    case Qt::Key_Space:
    case Qt::Key_MediaTogglePlayPause:
      playOrPause();
      return true;
    case Qt::Key_MediaPlay:
      if (MediaPlayer* player = this->player(); player && !player->state().playing) playOrPause();
      return true;
    case Qt::Key_MediaPause:
      if (MediaPlayer* player = this->player(); player && player->state().playing) playOrPause();
      return true;
    case Qt::Key_Left:
      seekBy(-controls_style::kKeySeekStep);
      return true;
    case Qt::Key_Right:
      seekBy(controls_style::kKeySeekStep);
      return true;
    case Qt::Key_Up:
      changeVolumeBy(controls_style::kKeyVolumeStep);
      return true;
    case Qt::Key_Down:
      changeVolumeBy(-controls_style::kKeyVolumeStep);
      return true;
    case Qt::Key_F:
      if (view_) runDetachedPlayerCall(view_->toggleFullscreen(), QStringLiteral("控件全屏"));
      return true;
    case Qt::Key_Escape:
      if (view_ && view_->isFullscreen()) {
        runDetachedPlayerCall(view_->exitFullscreen(), QStringLiteral("控件退出全屏"));
        return true;
      }
      return false;
    default:
      return false;
  }
}

}  // namespace vorn::platform
