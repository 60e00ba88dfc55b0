// What the component does with the engine's reports: positions and duration
// to the parent, the resume seek, the completion guard, the auto-play
// watchdog and the manual play operations.
#include "app/services/player/player_clock.h"
#include "app/services/player/player_debug.h"
#include "app/services/player/player_log.h"
#include "app/features/player/video_player_widget.h"
#include "app/features/player/video_player_support.h"
#include "platform/async/fire_and_forget.h"
#include "platform/core/errors.h"
#include "platform/core/json.h"

namespace vorn {

namespace {

using Pending = VideoPlayerWidget::Pending;
using namespace std::chrono_literals;

constexpr qint64 kJumpWarningMs = 15000;
constexpr qint64 kJumpWindowMs = 5000;
constexpr int kAutoPlayAttempts = 6;

using video_player_support::flagText;

}  // namespace

void VideoPlayerWidget::_setupStreamListeners(const PlayerRef& player) {
  platform::MediaPlayer* engine = player.get();
  const std::weak_ptr<platform::MediaPlayer> weakPlayer = player;
  const auto withPlayer = [weakPlayer](auto handler) {
    return [weakPlayer, handler](auto value) {
      if (const auto player = weakPlayer.lock()) handler(player, value);
    };
  };
  playerConnections_ << connect(engine, &platform::MediaPlayer::positionChanged, this,
                                withPlayer([this](const PlayerRef& p, std::chrono::microseconds v) {
                                  _onPosition(p, v);
                                }));
  playerConnections_ << connect(engine, &platform::MediaPlayer::durationChanged, this,
                                withPlayer([this](const PlayerRef& p, std::chrono::microseconds v) {
                                  _onDuration(p, v);
                                }));
  playerConnections_ << connect(engine, &platform::MediaPlayer::completedChanged, this,
                                [this](bool completed) { _onCompleted(completed); });
  playerConnections_ << connect(engine, &platform::MediaPlayer::errorOccurred, this,
                                withPlayer([this](const PlayerRef& p, const QString& message) {
                                  _onStreamError(p, message);
                                }));
  playerConnections_ << connect(engine, &platform::MediaPlayer::playingChanged, this,
                                [this](bool playing) { _onPlaying(playing); });
  playerConnections_ << connect(engine, &platform::MediaPlayer::volumeChanged, this,
                                [this](double volume) { _onVolume(volume); });
  playerConnections_ << connect(engine, &platform::MediaPlayer::rateChanged, this,
                                [this](double rate) { _onRate(rate); });
  playerConnections_ << connect(engine, &platform::MediaPlayer::videoParamsChanged, this,
                                [this](const platform::VideoParams& params) {
                                  if (state_->_disposed) return;
                                  state_->_videoParams = params;
                                  _rebuild();
                                });
  playerConnections_ << connect(
      engine, &platform::MediaPlayer::tracksChanged, this,
      withPlayer([this](const PlayerRef& p, const platform::MediaTracks& tracks) {
        if (state_->_disposed) return;
        state_->_tracks = tracks;
        _rebuild();
        _restoreTrackPreferences(p, tracks);
      }));
  playerConnections_ << connect(engine, &platform::MediaPlayer::widthChanged, this,
                                [this](std::optional<int> width) {
                                  if (state_->_disposed) return;
                                  state_->_videoWidth = width;
                                  _rebuild();
                                });
  playerConnections_ << connect(engine, &platform::MediaPlayer::heightChanged, this,
                                [this](std::optional<int> height) {
                                  if (state_->_disposed) return;
                                  state_->_videoHeight = height;
                                  _rebuild();
                                });
}

void VideoPlayerWidget::_onPosition(const PlayerRef& player, std::chrono::microseconds position) {
  State& s = *state_;
  const VideoPlayerSwitchState& switching = s._switching;
  VideoPlayerReportState& reports = s._reports;
  if (s._disposed || !switching.callbacks()) return;
  const qint64 ms = position.count() / 1000;
  const auto now = environment_.clock->now();
  if (reports.previousPositionMs() && reports.previousPositionAt()) {
    const qint64 delta = ms - *reports.previousPositionMs();
    const qint64 elapsed = (now - *reports.previousPositionAt()).count();
    if (delta >= kJumpWarningMs && elapsed <= kJumpWindowMs) {
      vorn::Json fields = vorn::Json::object();
      fields["previousPositionMs"] = *reports.previousPositionMs();
      fields["currentPositionMs"] = ms;
      fields["deltaMs"] = delta;
      fields["elapsedWallClockMs"] = elapsed;
      fields["playing"] = s._player ? s._player->state().playing : false;
      fields["mediaGeneration"] = switching.mediaGeneration();
      fields["requestGeneration"] = switching.requestGeneration();
      fields["isSwitchingMedia"] = switching.isSwitching();
      fields["seekInProgress"] = reports.seekInProgress();
      fields["needsSeekAfterReady"] = reports.needsSeekAfterReady();
      fields["resumeRestoreCompleted"] = reports.resumeRestoreCompleted();
      _logWarning(QStringLiteral("播放器播放位置短时大幅前跳"), std::move(fields));
    }
  }
  reports.recordPosition(position, now);
  emit danmakuPositionChanged(reports.danmakuPosition());
  if (s._disposed) return;
  if (ms > 0) reports.markValidPosition();
  _requestResumeRestore(player);
  // Positions belong to the media of the request accepted last only once it
  // opened: after a failed switch the old media may play on, but its
  // positions are not the requested episode's.
  if (!switching.readyForEvents() || !reports.resumeRestoreCompleted()) return;
  const MediaCallbacks callbacks = *switching.callbacks();
  if (callbacks.onPositionChanged) callbacks.onPositionChanged(ms);
  if (s._disposed) return;
  _runSkipRule(ms);
  if (s._disposed) return;
  // Also when a shown button no longer applies (the position left its window).
  if (_shouldShowSkipOpening() || _shouldShowSkipEnding() || _skipButtonShown()) _rebuild();
}

void VideoPlayerWidget::_onDuration(const PlayerRef& player, std::chrono::microseconds duration) {
  State& s = *state_;
  if (s._disposed || !s._switching.callbacks()) return;
  const qint64 ms = duration.count() / 1000;
  s._reports.setDuration(ms);
  _requestResumeRestore(player);
  // Neither under way nor open: the request failed, and what plays on is not its media.
  if (!s._switching.isSwitching() && !s._switching.readyForEvents()) return;
  const MediaCallbacks callbacks = *s._switching.callbacks();
  if (callbacks.onDurationChanged && ms > 0) callbacks.onDurationChanged(ms);
}

void VideoPlayerWidget::_onCompleted(bool completed) {
  State& s = *state_;
  if (s._disposed) return;
  // The layer also reports the end being left (a seek back, a new media):
  // only reaching it is a completion.
  if (!completed) return;
  const VideoPlayerSwitchState& switching = s._switching;
  VideoPlayerReportState& reports = s._reports;
  const bool ignoreNotReady = !switching.readyForEvents();
  const bool ignoreNoValidPosition = !reports.hasValidPosition();
  const bool ignoreAlreadyHandled = reports.completionHandled();
  const bool ignoreSwitching = switching.isSwitching();
  const bool ignoreCooldown = reports.completionCooldownUntil() &&
                              environment_.clock->now() < *reports.completionCooldownUntil();
  const bool hasCompletedCallback = switching.callbacks() && switching.callbacks()->onCompleted;
  if (ignoreNotReady || ignoreNoValidPosition || ignoreAlreadyHandled || ignoreSwitching ||
      ignoreCooldown) {
    if (reports.firstIgnoredCompletionOf(switching.mediaGeneration())) {
      vorn::Json fields = vorn::Json::object();
      fields["mediaGeneration"] = switching.mediaGeneration();
      fields["requestGeneration"] = switching.requestGeneration();
      fields["hasCompletedCallback"] = hasCompletedCallback;
      fields["ignoreDisposed"] = false;
      fields["ignoreNotReady"] = ignoreNotReady;
      fields["ignoreNoValidPosition"] = ignoreNoValidPosition;
      fields["ignoreAlreadyHandled"] = ignoreAlreadyHandled;
      fields["ignoreSwitching"] = ignoreSwitching;
      fields["ignoreCooldown"] = ignoreCooldown;
      _logInfo(QStringLiteral("播放器播放完成忽略"), std::move(fields));
    }
    return;
  }
  reports.markCompletionHandled();
  vorn::Json fields = vorn::Json::object();
  fields["mediaGeneration"] = switching.mediaGeneration();
  fields["requestGeneration"] = switching.requestGeneration();
  fields["hasCompletedCallback"] = hasCompletedCallback;
  _logInfo(QStringLiteral("播放器播放完成事件"), std::move(fields));
  if (hasCompletedCallback) {
    const auto onCompleted = switching.callbacks()->onCompleted;
    onCompleted();
  }
}

void VideoPlayerWidget::_onPlaying(bool playing) {
  if (state_->_disposed) return;
  if (parameters_.pauseController) parameters_.pauseController->updatePlaying(playing);
}

void VideoPlayerWidget::_onVolume(double volume) {
  State& s = *state_;
  if (s._disposed || !options_->loaded()) return;
  const double clamped = std::clamp(volume, 0.0, 100.0);
  if (std::abs(clamped - s._volume) > 0.001) {
    s._volume = clamped;
    platform::fireAndForget(_savePreferences(), QStringLiteral("播放器偏好保存"),
                            [](std::exception_ptr) {});
  }
}

void VideoPlayerWidget::_onRate(double rate) {
  State& s = *state_;
  if (s._disposed) return;
  if (std::abs(rate - s._rate) > 0.001) {
    s._rate = rate;
    _rebuild();
  }
}

// Resume.

void VideoPlayerWidget::_requestResumeRestore(const PlayerRef& player) {
  State& s = *state_;
  VideoPlayerReportState& reports = s._reports;
  if (reports.resumeApplied() || reports.seekInProgress() || s._disposed || !player ||
      player != s._player || !s._switching.readyForEvents() || !reports.needsSeekAfterReady() ||
      reports.resumeTargetMs() <= 0 || reports.durationMs() <= 0) {
    return;
  }
  const int mediaGeneration = s._switching.mediaGeneration();
  const int requestGeneration = s._switching.requestGeneration();
  reports.beginSeek();
  // Runs right after the current report or switch step.
  QMetaObject::invokeMethod(
      this,
      [this, player, mediaGeneration, requestGeneration] {
        platform::fireAndForget(_restoreResumePosition(player, mediaGeneration, requestGeneration),
                                QStringLiteral("恢复定位"), [](std::exception_ptr) {});
      },
      Qt::QueuedConnection);
}

QCoro::Task<void> VideoPlayerWidget::_restoreResumePosition(PlayerRef player, int mediaGeneration,
                                                            int requestGeneration) {
  const StateRef state = state_;
  VideoPlayerReportState& reports = state->_reports;
  const auto stillCurrent = [state, player, mediaGeneration, requestGeneration] {
    return !state->_disposed && state->_player == player &&
           state->_switching.isCurrent(requestGeneration, mediaGeneration);
  };
  try {
    const bool owed = stillCurrent() && reports.needsSeekAfterReady() &&
                      reports.resumeTargetMs() > 0 && reports.durationMs() > 0;
    if (owed && !reports.resumeTargetWithinMedia()) {
      _skipResumePastEnd(player);
    } else if (owed) {
      const qint64 target = reports.resumeTargetMs();
      auto seek = [target](platform::MediaPlayer& engine) {
        return engine.seek(std::chrono::milliseconds(target));
      };
      Pending seeking = _runPlayerOperation(player, std::move(seek));
      co_await seeking;
      if (stillCurrent()) {
        reports.markResumed(target);
        emit danmakuPositionChanged(reports.danmakuPosition());
        const std::optional<MediaCallbacks>& callbacks = state->_switching.callbacks();
        if (!state->_disposed && callbacks && callbacks->onPositionChanged) {
          const auto onPosition = callbacks->onPositionChanged;
          onPosition(target);
        }
        qCDebug(lcPlayer).noquote() << QStringLiteral("播放器: 恢复定位完成 target=%1ms").arg(target);
        if (!state->_disposed && reports.takePlayWhenReady()) {
          QCoro::Task<void> playing = _playUnlessPaused(player);
          co_await std::move(playing);
        }
      }
    }
  } catch (...) {
    const std::exception_ptr failure = std::current_exception();
    qCDebug(lcPlayer).noquote() << QStringLiteral("播放器: 恢复定位失败: ") +
                                       platform::errorText(failure);
    if (stillCurrent()) {
      reports.abandonResume();
      if (reports.takePlayWhenReady()) {
        platform::fireAndForget(_playUnlessPaused(player), QStringLiteral("播放"),
                                [](std::exception_ptr) {});
      }
    }
  }
  if (stillCurrent()) reports.endSeek();
}

// The resume target is at the media's end or too near it: no seek, the media
// plays from where it opened, its start.
void VideoPlayerWidget::_skipResumePastEnd(const PlayerRef& player) {
  State& s = *state_;
  VideoPlayerReportState& reports = s._reports;
  vorn::Json fields = vorn::Json::object();
  fields["resumeTargetMs"] = reports.resumeTargetMs();
  fields["durationMs"] = reports.durationMs();
  fields["mediaGeneration"] = s._switching.mediaGeneration();
  fields["requestGeneration"] = s._switching.requestGeneration();
  _logInfo(QStringLiteral("播放器恢复定位超出媒体末尾，从头播放"), std::move(fields));
  reports.abandonResume();
  if (reports.takePlayWhenReady()) {
    platform::fireAndForget(_playUnlessPaused(player), QStringLiteral("播放"),
                            [](std::exception_ptr) {});
  }
}

QCoro::Task<void> VideoPlayerWidget::_playUnlessPaused(PlayerRef player) {
  const StateRef state = state_;
  if (state->_disposed) co_return;
  const auto controller = parameters_.pauseController;
  if (controller && controller->isPaused()) co_return;
  Pending playing =
      _runPlayerOperation(player, [](platform::MediaPlayer& engine) { return engine.play(); });
  co_await playing;
  if (state->_disposed) co_return;
  if (controller && controller->isPaused()) {
    Pending pausing =
        _runPlayerOperation(player, [](platform::MediaPlayer& engine) { return engine.pause(); });
    co_await pausing;
  }
}

QCoro::Task<void> VideoPlayerWidget::_ensureAutoPlay(PlayerRef player, int mediaGeneration,
                                                     int requestGeneration) {
  const StateRef state = state_;
  const std::shared_ptr<PlayerClock> clock = environment_.clock;
  const auto controller = parameters_.pauseController;
  const auto current = [state, player, mediaGeneration, requestGeneration] {
    return !state->_disposed && state->_player == player &&
           state->_switching.isCurrent(requestGeneration, mediaGeneration);
  };
  for (int attempt = 1; attempt <= kAutoPlayAttempts; ++attempt) {
    QCoro::Task<void> waiting = clock->delay(attempt == 1 ? 80ms : 250ms);
    co_await std::move(waiting);
    if (!current() || (controller && controller->isPaused()) || player->state().playing ||
        state->_reports.viewerChosePlayback()) {
      co_return;
    }
    try {
      QCoro::Task<void> playing = _playUnlessPaused(player);
      co_await std::move(playing);
      qCDebug(lcPlayer).noquote()
          << QStringLiteral("播放器媒体请求[%1]: 自动播放重试 attempt=%2,playing=")
                     .arg(requestGeneration)
                     .arg(attempt) +
                 flagText(player->state().playing);
      if (player->state().playing) co_return;
    } catch (...) {
      qCDebug(lcPlayer).noquote()
          << QStringLiteral("播放器媒体请求[%1]: 自动播放重试失败 attempt=%2,error=")
                     .arg(requestGeneration)
                     .arg(attempt) +
                 platform::errorText(std::current_exception());
    }
  }
  if (!state->_disposed && state->_player == player &&
      state->_switching.mediaGeneration() == mediaGeneration) {
    qCDebug(lcPlayer).noquote()
        << QStringLiteral("播放器媒体请求[%1]: 自动播放重试结束，playing=").arg(requestGeneration) +
               flagText(player->state().playing) + QStringLiteral(",position=") +
               QString::number(player->state().position.count() / 1000);
  }
}

void VideoPlayerWidget::_handleManualPlay() {
  State& s = *state_;
  if (s._disposed || !s._player) return;
  s._reports.markViewerChosePlayback();
  Pending playing =
      _runPlayerOperation(s._player, [](platform::MediaPlayer& engine) { return engine.play(); });
  _showOperationMessage(QStringLiteral("继续播放"));
}

// A pause the viewer asked for (media Pause key, play/pause toggle): the
// viewer's choice, which the start's play retries keep.
void VideoPlayerWidget::_handleManualPause() {
  State& s = *state_;
  if (s._disposed || !s._player) return;
  s._reports.markViewerChosePlayback();
  Pending pausing =
      _runPlayerOperation(s._player, [](platform::MediaPlayer& engine) { return engine.pause(); });
}

void VideoPlayerWidget::_handleManualPlayPause() {
  State& s = *state_;
  if (s._disposed || !s._player) return;
  if (s._player->state().playing) {
    _handleManualPause();
    _showOperationMessage(QStringLiteral("暂停播放"));
  } else {
    _handleManualPlay();
  }
}

}  // namespace vorn
