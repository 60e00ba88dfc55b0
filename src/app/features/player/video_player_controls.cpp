// The player's control bar, full screen with keyboard focus, and the
// transient messages.
#include <QApplication>
#include <QTimer>

#include "app/services/player/player_clock.h"
#include "app/services/player/player_debug.h"
#include "app/features/player/player_bar_icons.h"
#include "app/features/player/player_layers.h"
#include "app/features/player/video_player_widget.h"
#include "platform/async/fire_and_forget.h"
#include "platform/core/json.h"
#include "platform/media/controls/control_button.h"
#include "platform/media/controls/desktop_controls.h"
#include "platform/media/video_view.h"

namespace vorn {

namespace {

using Slot = platform::ControlSlot;

QWidget* barButton(const QString& name, const QString& toolTip, PlayerBarIcon icon, int size,
                   std::function<void()> onPress, bool enabled = true) {
  auto* button = new platform::ControlButton(size, Qt::white);
  button->setObjectName(name);
  button->setToolTip(toolTip);
  button->setIcon(playerBarIcon(icon, size));
  button->setEnabled(enabled && onPress != nullptr);
  if (onPress) QObject::connect(button, &QAbstractButton::clicked, button, std::move(onPress));
  return button;
}

}  // namespace

platform::DesktopControlsTheme VideoPlayerWidget::_buildMaterialDesktopControlsThemeData() {
  const VideoPlayerParameters& p = parameters_;
  platform::DesktopControlsTheme theme;
  std::vector<Slot> bar;
  if (!p.isLive && p.hasPreviousEpisode) {
    bar.push_back(Slot::custom([this] {
      const auto& previous = parameters_.onPreviousEpisode;
      return barButton(QStringLiteral("playerPreviousEpisode"), QStringLiteral("上一集"),
                       PlayerBarIcon::skipPrevious, 28,
                       previous ? std::function<void()>([this] {
                         if (parameters_.onPreviousEpisode) parameters_.onPreviousEpisode();
                       })
                                : nullptr);
    }));
  }
  bar.push_back(Slot::playPause());
  if (!p.isLive && p.hasNextEpisode) {
    bar.push_back(Slot::custom([this] {
      return barButton(QStringLiteral("playerNextEpisode"), QStringLiteral("下一集"),
                       PlayerBarIcon::skipNext, 28,
                       parameters_.onNextEpisode ? std::function<void()>([this] {
                         _onNextEpisodePressed();
                       })
                                                 : nullptr);
    }));
  }
  bar.push_back(Slot::volume());
  if (!p.isLive) bar.push_back(Slot::position());
  bar.push_back(Slot::spacer());
  if (_selectableAudioTracks().size() >= 2) {
    bar.push_back(Slot::custom([this] {
      return barButton(QStringLiteral("playerAudioTracks"), QStringLiteral("音频轨道"),
                       PlayerBarIcon::audioTrack, 21, [this] { _showAudioTracks(); });
    }));
  }
  if (!_selectableSubtitleTracks().isEmpty()) {
    bar.push_back(Slot::custom([this] {
      return barButton(QStringLiteral("playerSubtitleTracks"), QStringLiteral("字幕轨道"),
                       PlayerBarIcon::subtitles, 21, [this] { _showSubtitleTracks(); });
    }));
  }
  bar.push_back(Slot::custom([this] { return _buildDanmakuToggleButton(); }));
  if (_danmakuEnabled()) {
    bar.push_back(Slot::custom([this] { return _buildDanmakuSettingsButton(); }));
  }
  bar.push_back(Slot::custom([this] {
    return barButton(QStringLiteral("playerPlaybackOptions"), QStringLiteral("播放设置与快捷键"),
                     PlayerBarIcon::keyboard, 22, [this] { _showPlaybackOptions(); });
  }));
  bar.push_back(Slot::custom([this] {
    return barButton(QStringLiteral("playerScreenshot"), QStringLiteral("截图（S）"),
                     PlayerBarIcon::camera, 21, [this] { _takeScreenshot(); });
  }));
  if (!p.isLive) {
    bar.push_back(Slot::custom([this] {
      return barButton(QStringLiteral("playerSkipSettings"), QStringLiteral("跳过片头片尾设置"),
                       PlayerBarIcon::tune, 22, [this] { _showSkipSettingsDialog(); });
    }));
  }
  bar.push_back(Slot::fullscreen());
  theme.bottomBar = std::move(bar);
  // Shown in every mode, on a live channel too.
  theme.displaySeekBar = true;
  theme.keyBindings = _keyBindings();
  theme.onPlayPause = [this] { _handleManualPlayPause(); };
  return theme;
}

// The bar is built afresh only when what it shows changed, and never inside
// the press of one of its own buttons.
void VideoPlayerWidget::_applyControlsTheme() {
  const VideoPlayerParameters& p = parameters_;
  QStringList parts{QString::number(p.isLive), QString::number(p.hasPreviousEpisode),
                    QString::number(p.onPreviousEpisode != nullptr),
                    QString::number(p.hasNextEpisode), QString::number(p.onNextEpisode != nullptr),
                    QString::number(_selectableAudioTracks().size() >= 2),
                    QString::number(!_selectableSubtitleTracks().isEmpty()),
                    QString::number(_danmakuEnabled())};
  for (const auto& [action, keyName] : keys_.shortcuts()) parts << action + u'=' + keyName;
  const QString signature = parts.join(u'|');
  if (signature == controlsSignature_) return;
  const bool first = controlsSignature_.isEmpty();
  controlsSignature_ = signature;
  if (first) {
    controls_->setTheme(_buildMaterialDesktopControlsThemeData());
    return;
  }
  if (controlsThemeQueued_) return;
  controlsThemeQueued_ = true;
  QTimer::singleShot(0, this, [this] {
    controlsThemeQueued_ = false;
    if (!state_->_disposed) controls_->setTheme(_buildMaterialDesktopControlsThemeData());
  });
}

void VideoPlayerWidget::_onNextEpisodePressed() {
  const State& s = *state_;
  vorn::Json fields = vorn::Json::object();
  const VideoPlayerSwitchState& switching = s._switching;
  fields["mediaGeneration"] = switching.mediaGeneration();
  fields["requestGeneration"] = switching.requestGeneration();
  if (switching.requestedSignature()) {
    fields["signatureHash"] = playerTextKey(*switching.requestedSignature()).toStdString();
  } else {
    fields["signatureHash"] = nullptr;
  }
  fields["hasNextEpisodeCallback"] = parameters_.onNextEpisode != nullptr;
  fields["hasActiveMediaCallback"] =
      switching.callbacks().has_value() && switching.callbacks()->onNextEpisode != nullptr;
  fields["isMediaReady"] = switching.readyForEvents();
  fields["isSwitchingMedia"] = switching.isSwitching();
  fields["mounted"] = !s._disposed;
  _logInfo(QStringLiteral("播放器控制栏下一集点击"), std::move(fields));
  if (parameters_.onNextEpisode) parameters_.onNextEpisode();
}

// Full screen.

bool VideoPlayerWidget::_isPlayerFullscreen() const { return view_ && view_->isFullscreen(); }

QCoro::Task<void> VideoPlayerWidget::_toggleFullscreenWithFocus() {
  const StateRef state = state_;
  if (state->_disposed) co_return;
  QCoro::Task<void> toggling = view_->toggleFullscreen();
  co_await std::move(toggling);
  if (state->_disposed) co_return;
  platform::fireAndForget(_restorePlayerFocus(), QStringLiteral("播放器焦点恢复"),
                          [](std::exception_ptr) {});
}

QCoro::Task<void> VideoPlayerWidget::_exitFullscreenWithFocus() {
  const StateRef state = state_;
  if (state->_disposed || !_isPlayerFullscreen()) co_return;
  QCoro::Task<void> toggling = view_->toggleFullscreen();
  co_await std::move(toggling);
  if (state->_disposed) co_return;
  QCoro::Task<void> restoring = _restorePlayerFocus();
  co_await std::move(restoring);
}

namespace {

void setWindowFullScreen(const QPointer<platform::WindowController>& controller, QWidget* widget,
                         bool fullScreen) {
  if (controller) {
    controller->setFullScreen(fullScreen);
    return;
  }
  QWidget* window = widget->window();
  window->setWindowState(fullScreen ? (window->windowState() | Qt::WindowFullScreen)
                                    : (window->windowState() & ~Qt::WindowFullScreen));
}

}  // namespace

QCoro::Task<void> VideoPlayerWidget::_handleVideoEnterFullscreen() {
  if (state_->_disposed) co_return;
  setWindowFullScreen(environment_.windowController, this, true);
  QCoro::Task<void> restoring = _restorePlayerFocus();
  co_await std::move(restoring);
}

QCoro::Task<void> VideoPlayerWidget::_handleVideoExitFullscreen() {
  if (state_->_disposed) co_return;
  setWindowFullScreen(environment_.windowController, this, false);
  QCoro::Task<void> restoring = _restorePlayerFocus();
  co_await std::move(restoring);
}

QCoro::Task<void> VideoPlayerWidget::_restorePlayerFocus() {
  const StateRef state = state_;
  const std::shared_ptr<PlayerClock> clock = environment_.clock;
  _requestPlayerFocus(true);
  QCoro::Task<void> first = clock->delay(std::chrono::milliseconds(50));
  co_await std::move(first);
  if (state->_disposed) co_return;
  _requestPlayerFocus();
  QCoro::Task<void> second = clock->delay(std::chrono::milliseconds(100));
  co_await std::move(second);
  if (state->_disposed) co_return;
  _requestPlayerFocus();
}

void VideoPlayerWidget::_requestPlayerFocus(bool afterFrame) {
  // The view hands its focus to its stage: that one's policy is the one that counts.
  const QWidget* target = view_->focusProxy() ? view_->focusProxy() : view_;
  // An open sheet or dialog keeps the keys, also when the click that opened it asked for them.
  if (state_->_disposed || target->focusPolicy() == Qt::NoFocus || surfaces_.anyOpen()) return;
  if (!afterFrame) {
    view_->setFocus(Qt::OtherFocusReason);
    return;
  }
  QTimer::singleShot(0, this, [this] { _requestPlayerFocus(false); });
}

// Messages.

void VideoPlayerWidget::_showOperationMessage(const QString& message) {
  if (state_->_disposed) return;
  keys_.showOperationMessage(message);
  layers_->showOperationMessage(message);
  keys_.keepOperationMessageTimer(
      environment_.clock->startTimer(std::chrono::milliseconds(2000), [self = QPointer(this)] {
        if (!self || self->state_->_disposed) return;
        self->keys_.hideOperationMessage();
        self->layers_->showOperationMessage(std::nullopt);
      }));
}

void VideoPlayerWidget::_showMessage(const QString& message) {
  if (state_->_disposed) return;
  layers_->showSnackBar(message);
}

}  // namespace vorn
