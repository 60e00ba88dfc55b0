// Accepting media requests and performing one switch at a time.
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include "app/services/api/video_parse_exception.h"
#include "app/services/player/player_clock.h"
#include "app/services/player/player_debug.h"
#include "app/services/player/player_log.h"
#include "app/services/player/video_player_service.h"
#include "app/features/player/video_player_widget.h"
#include "app/features/player/video_player_support.h"
#include "platform/core/errors.h"
#include "platform/core/json.h"
#include "platform/media/media_address.h"
#include "platform/system/shared_opengl_contexts.h"

namespace vorn {

namespace {

using Pending = VideoPlayerWidget::Pending;
using namespace std::chrono_literals;

constexpr auto kCompletionCooldown = 2000ms;
const QString kPlaybackFailed = QStringLiteral("播放失败，请稍后重试");

using video_player_support::finishedCompletion;

using video_player_support::flagText;

QCoro::Task<void> awaitIgnoringFailure(std::optional<Pending> pending) {
  if (!pending) co_return;
  try {
    co_await *pending;
  } catch (...) {
  }
}

// Resolved addresses come from the server: only http and https go to the
// engine; local files only through "OFFLINE" and local paths as requested.
void requirePlayableAddress(const QString& sourceCode, const QString& requested,
                            const QString& resolved) {
  const bool local =
      sourceCode == QStringLiteral("OFFLINE") || VideoPlayerService::isLocalFile(requested);
  if (!local) {
    const QString scheme = QUrl(resolved).scheme().toLower();
    if (scheme != QStringLiteral("http") && scheme != QStringLiteral("https")) {
      throw platform::InvalidArgumentError(platform::kUnsupportedAddressError);
    }
  }
  platform::engineMediaAddress(resolved);
}

}  // namespace

Pending VideoPlayerWidget::_switchMedia(QString sourceCode, QString url, bool autoPlay,
                                        std::optional<MediaHeaders> headers,
                                        qint64 resumePositionMs, bool force) {
  State& s = *state_;
  VideoPlayerSwitchState& switching = s._switching;
  if (s._disposed) return finishedCompletion();
  const QString signature = _mediaSignature(sourceCode, url, headers);
  const QString signatureHash = playerTextKey(signature);
  const auto dedupe = [&](const QString& debugLine) {
    vorn::Json fields = vorn::Json::object();
    fields["mediaGeneration"] = switching.mediaGeneration();
    fields["requestGeneration"] = switching.requestGeneration();
    fields["signatureHash"] = signatureHash.toStdString();
    fields["isSwitchingMedia"] = switching.isSwitching();
    fields["mediaReadyForEvents"] = switching.readyForEvents();
    fields["hasQueuedSwitch"] = switching.queuedSwitch().has_value();
    fields["force"] = force;
    _logInfo(QStringLiteral("播放器媒体请求去重"), std::move(fields));
    qCDebug(lcPlayer).noquote() << debugLine + signatureHash;
    return finishedCompletion();
  };
  if (!force && signature == switching.requestedSignature() &&
      (switching.isSwitching() || switching.readyForEvents() || switching.queuedSwitch())) {
    return dedupe(QStringLiteral("播放器媒体请求: 忽略重复媒体请求 signatureKey="));
  }
  if (!force && signature == switching.activeSignature() && !switching.isSwitching()) {
    // Open and reporting: nothing to do.
    if (switching.readyForEvents()) {
      return dedupe(QStringLiteral("播放器媒体请求: 已是当前媒体，忽略重复媒体请求 signatureKey="));
    }
    // A switch away from it failed while it played on: taken up as it plays.
    if (switching.activeMediaLoaded()) return _keepLoadedMedia(signature, signatureHash);
    // A switch away from it stopped it and then failed: opened again where it was left.
    if (switching.activeMediaLeftAtMs() > 0) resumePositionMs = switching.activeMediaLeftAtMs();
  }
  const int requestGeneration = _acceptMediaRequest(signature, signatureHash, force, false);
  qCDebug(lcPlayer).noquote() << QStringLiteral("播放器媒体请求[%1]: source=").arg(requestGeneration) +
                                     sourceCode + QStringLiteral(",urlKey=") + playerTextKey(url) +
                                     QStringLiteral(",resume=") + QString::number(resumePositionMs) +
                                     QStringLiteral(",autoPlay=") + flagText(autoPlay) +
                                     QStringLiteral(",hasHeaders=") +
                                     flagText(headers && !headers->isEmpty());
  if (switching.openingRequest() && *switching.openingRequest() < requestGeneration && s._player) {
    // Fails the superseded open at once instead of after the engine's network time-out.
    Pending stopping =
        _runPlayerOperation(s._player, [](platform::MediaPlayer& engine) { return engine.stop(); });
    switching.forgetOpening();
  }
  if (!force) s._reports.forgetBreak();
  MediaCallbacks callbacks = MediaCallbacks::of(parameters_);
  switching.beginSwitch(callbacks);
  s._reports.holdForRequest();
  const Pending previous = switching.queuedSwitch().value_or(finishedCompletion());
  Pending done;
  switching.queueSwitch(done);
  QCoro::Task<void> chained =
      _runQueuedSwitch(previous, state_, requestGeneration, signatureHash, std::move(sourceCode),
                       std::move(url), autoPlay, std::move(callbacks), std::move(headers),
                       resumePositionMs, done);
  return done;
}

// Accepts the request of `signature` and logs it: the generation it runs under.
int VideoPlayerWidget::_acceptMediaRequest(const QString& signature, const QString& signatureHash,
                                           bool force, bool keepsLoadedMedia) {
  VideoPlayerSwitchState& switching = state_->_switching;
  const int requestGeneration = switching.acceptRequest(signature);
  vorn::Json fields = vorn::Json::object();
  fields["mediaGeneration"] = switching.mediaGeneration();
  fields["requestGeneration"] = requestGeneration;
  fields["signatureHash"] = signatureHash.toStdString();
  fields["isSwitchingMedia"] = switching.isSwitching();
  fields["hasQueuedSwitch"] = switching.queuedSwitch().has_value();
  fields["force"] = force;
  if (keepsLoadedMedia) fields["keepsLoadedMedia"] = true;
  _logInfo(QStringLiteral("播放器媒体请求接受"), std::move(fields));
  return requestGeneration;
}

// The request is for the media that still plays under a failed switch: no
// reload. It becomes the accepted request's media on the next event-loop
// turn, as an opened media does, so that the parent's rebuild that asked for
// it has ended before it hears of it.
VideoPlayerWidget::Pending VideoPlayerWidget::_keepLoadedMedia(const QString& signature,
                                                               const QString& signatureHash) {
  State& s = *state_;
  VideoPlayerSwitchState& switching = s._switching;
  const int requestGeneration = _acceptMediaRequest(signature, signatureHash, false, true);
  qCDebug(lcPlayer).noquote() << QStringLiteral("播放器媒体请求[%1]: 沿用正在播放的媒体 signatureKey=")
                                         .arg(requestGeneration) +
                                     signatureHash;
  s._reports.forgetBreak();
  switching.beginSwitch(MediaCallbacks::of(parameters_));
  s._reports.holdForRequest();
  Pending done;
  switching.queueSwitch(done);
  const std::weak_ptr<State> weak = state_;
  QPointer<VideoPlayerWidget> self(this);
  QTimer::singleShot(0, [self, weak, requestGeneration, signatureHash, done]() mutable {
    const auto state = weak.lock();
    if (state && self) self->_takeUpLoadedMedia(requestGeneration, signatureHash);
    if (state) state->_switching.endQueuedSwitch(done);
    done.complete();
  });
  return done;
}

// The media opened or was taken up: the failure panel goes, the picture
// shows, and engine events count from now on.
void VideoPlayerWidget::_showMediaReady() {
  State& s = *state_;
  s._isReady = true;
  s._hasError = false;
  s._errorMessage.clear();
  _rebuild();
  _syncPlaybackOverlay();
  s._switching.markReadyForEvents();
}

void VideoPlayerWidget::_takeUpLoadedMedia(int requestGeneration, const QString& signatureHash) {
  // Held here: the parent's callbacks may dispose of the widget.
  const StateRef state = state_;
  State& s = *state;
  VideoPlayerSwitchState& switching = s._switching;
  if (s._disposed || !switching.isCurrentRequest(requestGeneration)) return;
  if (!s._player || !switching.activeMediaLoaded()) {
    switching.stopSwitching();
    return;
  }
  const platform::MediaPlayerState& engine = s._player->state();
  using std::chrono::duration_cast;
  using std::chrono::milliseconds;
  const qint64 durationMs = duration_cast<milliseconds>(engine.duration).count();
  s._reports.keepLoadedMedia(duration_cast<milliseconds>(engine.position).count(), durationMs);
  s._tracks = engine.tracks;
  switching.resetAutomaticRetries();
  _reloadDanmaku();
  _showMediaReady();
  const MediaCallbacks callbacks = *switching.callbacks();
  {
    vorn::Json fields = vorn::Json::object();
    fields["mediaGeneration"] = switching.mediaGeneration();
    fields["requestGeneration"] = requestGeneration;
    fields["signatureHash"] = signatureHash.toStdString();
    fields["hasMediaReadyCallback"] = static_cast<bool>(callbacks.onMediaReady);
    fields["mounted"] = true;
    _logInfo(QStringLiteral("播放器媒体准备成功"), std::move(fields));
  }
  // The duration was reported while the request failed; the parent hears it now.
  if (callbacks.onDurationChanged && durationMs > 0) callbacks.onDurationChanged(durationMs);
  if (s._disposed) return;
  if (callbacks.onMediaReady) callbacks.onMediaReady();
  if (s._disposed) return;
  emit mediaSwitchEnded(requestGeneration);
}

QCoro::Task<void> VideoPlayerWidget::_runQueuedSwitch(
    Pending previous, StateRef state, int requestGeneration, QString signatureHash,
    QString sourceCode, QString url, bool autoPlay, MediaCallbacks callbacks,
    std::optional<MediaHeaders> headers, qint64 resume, Pending done) {
  const std::shared_ptr<PlayerLog> log = environment_.log;
  try {
    co_await previous;
  } catch (...) {
  }
  if (!state->_disposed && state->_switching.isCurrentRequest(requestGeneration)) {
    try {
      QCoro::Task<void> switching =
          _switchMediaNow(std::move(sourceCode), std::move(url), autoPlay, std::move(callbacks),
                          std::move(headers), requestGeneration, resume);
      co_await std::move(switching);
    } catch (...) {
    }
  } else if (log) {
    vorn::Json fields = vorn::Json::object();
    fields["mediaGeneration"] = state->_switching.mediaGeneration();
    fields["requestGeneration"] = requestGeneration;
    fields["currentRequestGeneration"] = state->_switching.requestGeneration();
    fields["signatureHash"] = signatureHash.toStdString();
    fields["reason"] = state->_disposed ? "disposed" : "superseded";
    log->post(DiagnosticLevel::warning, QStringLiteral("播放器媒体请求排队取消"), std::move(fields));
  }
  state->_switching.endQueuedSwitch(done);
  done.complete();
}

QCoro::Task<void> VideoPlayerWidget::_switchMediaNow(QString sourceCode, QString url, bool autoPlay,
                                                     MediaCallbacks callbacks,
                                                     std::optional<MediaHeaders> headers,
                                                     int requestGeneration, qint64 resumePositionMs) {
  const StateRef state = state_;
  // Held here: the settings loads are awaited after the widget may have gone.
  const std::shared_ptr<const VideoPlayerSkipState> skip = skip_;
  const std::shared_ptr<const VideoPlayerPreferenceState> options = options_;
  State& s = *state;
  VideoPlayerSwitchState& switching = s._switching;
  const int mediaGeneration = switching.startMedia();
  const auto controller = parameters_.pauseController;
  if (controller) controller->updatePlaybackIntent(autoPlay);
  bool shouldPlay = autoPlay && !(controller && controller->isPaused());
  qCDebug(lcPlayer).noquote() << QStringLiteral("播放器媒体请求[%1]: 开始切换 mediaGeneration=%2,source=")
                                         .arg(requestGeneration)
                                         .arg(mediaGeneration) +
                                     sourceCode + QStringLiteral(",urlKey=") + playerTextKey(url);

  // Step 3 and 4: a clean record for the new media.
  switching.markSwitching();
  s._reports.startMedia(resumePositionMs, shouldPlay,
                        environment_.clock->now() + kCompletionCooldown);
  _reloadDanmaku();
  switching.stopRetryTimer();
  s._isReady = false;
  if (!switching.automaticRetryActive()) {
    s._hasError = false;
    s._errorMessage.clear();
  }
  s._tracks = platform::MediaTracks{};
  s._trackPreferencesRestored = false;
  skip_->rearm();
  _rebuild();
  _syncPlaybackOverlay();

  const auto generationsMatch = [state, requestGeneration, mediaGeneration] {
    return state->_switching.isCurrent(requestGeneration, mediaGeneration);
  };
  const auto bailOut = [state, generationsMatch] {
    if (generationsMatch()) state->_switching.stopSwitching();
  };

  // Step 5: the player.
  PlayerRef player = s._player;
  if (!player) {
    QCoro::Task<void> ensuring = _ensurePlayer();
    co_await std::move(ensuring);
    if (state->_disposed || !state->_player) {
      bailOut();
      co_return;
    }
    player = state->_player;
  }
  if (!s._videoController) {
    bailOut();
    co_return;
  }
  const auto stillCurrent = [state, player, generationsMatch] {
    return !state->_disposed && state->_player == player && generationsMatch();
  };

  std::exception_ptr failure;
  QString resolvedKey;
  try {
    // Step 6: resolve while the old media plays on.
    const std::shared_ptr<VideoPlayerService> service = environment_.playerService;
    QCoro::Task<ResolvedVideoUrl> resolving = service->resolveVideoUrl(sourceCode, url);
    const ResolvedVideoUrl resolved = co_await std::move(resolving);
    {
      QCoro::Task<void> preferences = awaitIgnoringFailure(options->load());
      co_await std::move(preferences);
      QCoro::Task<void> skipConfig = awaitIgnoringFailure(skip->settingsLoad());
      co_await std::move(skipConfig);
    }
    resolvedKey = playerTextKey(resolved.url);
    qCDebug(lcPlayer).noquote() << QStringLiteral("播放器媒体请求[%1]: 解析完成 resolvedUrlKey=")
                                           .arg(requestGeneration) +
                                       resolvedKey;
    if (!stillCurrent()) {
      bailOut();
      co_return;
    }

    // Step 7: request headers.
    MediaHeaders requestHeaders;
    if (headers) requestHeaders.insert(*headers);
    if (resolved.headers) requestHeaders.insert(*resolved.headers);
    if (parameters_.isLive) requestHeaders.insert(QStringLiteral("X-Is-Live"), QStringLiteral("1"));
    requirePlayableAddress(sourceCode, url, resolved.url);
    platform::engineHeaderFields(requestHeaders);

    // Step 8: stop the old media; a failure does not stop the switch.
    switching.leaveActiveMedia(
        std::chrono::duration_cast<std::chrono::milliseconds>(player->state().position).count());
    try {
      Pending pausing =
          _runPlayerOperation(player, [](platform::MediaPlayer& engine) { return engine.pause(); });
      co_await pausing;
      // The widget may have gone while the pause ran: only the shared state is left to look at.
      if (stillCurrent()) {
        Pending stopping =
            _runPlayerOperation(player, [](platform::MediaPlayer& engine) { return engine.stop(); });
        co_await stopping;
      }
    } catch (...) {
    }
    if (!stillCurrent()) {
      bailOut();
      co_return;
    }

    // The picture's OpenGL surface comes once the global OpenGL context is
    // made (on a worker, for the first video): a media opened before it has
    // no video, and fails as a whole where no sound has started.
    co_await platform::sharedOpenGlContextReady();
    if (!stillCurrent()) {
      bailOut();
      co_return;
    }

    // Step 9 and 10: open.
    if (_isCurrentPauseOn()) {
      shouldPlay = false;
      state->_reports.setPlayWhenReady(false);
    }
    qCDebug(lcPlayer).noquote() << QStringLiteral("播放器媒体请求[%1]: player.open 开始 mediaGeneration=%2,resolvedUrlKey=")
                                           .arg(requestGeneration)
                                           .arg(mediaGeneration) +
                                       resolvedKey;
    {
      platform::Media media{resolved.url, requestHeaders};
      const bool play = shouldPlay;
      auto open = [media, play](platform::MediaPlayer& engine) { return engine.open(media, play); };
      Pending opening = _runPlayerOperation(player, std::move(open));
      state->_switching.markOpening(requestGeneration);
      try {
        co_await opening;
      } catch (...) {
        state->_switching.endOpening(requestGeneration);
        throw;
      }
      state->_switching.endOpening(requestGeneration);
    }
    if (!stillCurrent()) {
      bailOut();
      co_return;
    }

    // Step 11 and 12: rate, volume, play.
    {
      const double rate = state->_rate;
      auto setRate = [rate](platform::MediaPlayer& engine) { return engine.setRate(rate); };
      Pending rating = _runPlayerOperation(player, std::move(setRate));
      co_await rating;
    }
    if (!stillCurrent()) { bailOut(); co_return; }
    {
      state->_volume = std::clamp(state->_volume, 0.0, 100.0);
      const double volume = state->_volume;
      auto setVolume = [volume](platform::MediaPlayer& engine) { return engine.setVolume(volume); };
      Pending changing = _runPlayerOperation(player, std::move(setVolume));
      co_await changing;
    }
    if (!stillCurrent()) { bailOut(); co_return; }
    if (shouldPlay && !player->state().playing) {
      Pending playing =
          _runPlayerOperation(player, [](platform::MediaPlayer& engine) { return engine.play(); });
      co_await playing;
      if (!stillCurrent()) { bailOut(); co_return; }
    }
    qCDebug(lcPlayer).noquote() << QStringLiteral("播放器媒体请求[%1]: player.open 完成 mediaGeneration=%2,resolvedUrlKey=")
                                           .arg(requestGeneration)
                                           .arg(mediaGeneration) +
                                       resolvedKey;

    // Step 13 and 14.
    if (_isCurrentPauseOn()) {
      Pending pausing =
          _runPlayerOperation(player, [](platform::MediaPlayer& engine) { return engine.pause(); });
      co_await pausing;
      if (!stillCurrent()) { bailOut(); co_return; }
    } else if (shouldPlay) {
      QCoro::Task<void> watchdog = _ensureAutoPlay(player, mediaGeneration, requestGeneration);
    }
    if (!stillCurrent()) {
      bailOut();
      co_return;
    }

    // Step 15 to 18: success.
    switching.markActive(_mediaSignature(sourceCode, url, headers));
    s._reports.forgetBreak();
    _showMediaReady();
    _requestResumeRestore(player);
    if (s._reports.playWhenReady() && !s._reports.needsSeekAfterReady()) {
      s._reports.setPlayWhenReady(false);
      QCoro::Task<void> playing = _playUnlessPaused(player);
      co_await std::move(playing);
      if (!stillCurrent()) { bailOut(); co_return; }
    }
    if (_isCurrentPauseOn()) {
      Pending pausing =
          _runPlayerOperation(player, [](platform::MediaPlayer& engine) { return engine.pause(); });
      co_await pausing;
      if (!stillCurrent()) { bailOut(); co_return; }
    }
    {
      vorn::Json fields = vorn::Json::object();
      fields["mediaGeneration"] = mediaGeneration;
      fields["requestGeneration"] = requestGeneration;
      fields["signatureHash"] = playerTextKey(_mediaSignature(sourceCode, url, headers)).toStdString();
      fields["hasMediaReadyCallback"] = static_cast<bool>(callbacks.onMediaReady);
      fields["mounted"] = !state->_disposed;
      _logInfo(QStringLiteral("播放器媒体准备成功"), std::move(fields));
    }
    if (callbacks.onMediaReady) callbacks.onMediaReady();
    if (state->_disposed) co_return;
    qCDebug(lcPlayer).noquote() << QStringLiteral("播放器: 切换资源完成, resolvedUrlKey=") +
                                       resolvedKey + QStringLiteral(", resume=") +
                                       QString::number(state->_reports.resumeTargetMs()) +
                                       QStringLiteral("ms, autoPlay=") + flagText(autoPlay);
    emit mediaSwitchEnded(requestGeneration);
    co_return;
  } catch (...) {
    failure = std::current_exception();
  }

  // Step 19: the failure of a switch that is still current.
  if (state->_disposed || state->_player != player || !generationsMatch()) co_return;
  switching.markFailed();
  QString message = kPlaybackFailed;
  bool retryable = false;
  try {
    std::rethrow_exception(failure);
  } catch (const VideoParseException& parseFailure) {
    message = parseFailure.message();
    retryable = parseFailure.retryable();
  } catch (...) {
  }
  {
    vorn::Json fields = vorn::Json::object();
    fields["mediaGeneration"] = mediaGeneration;
    fields["requestGeneration"] = requestGeneration;
    fields["signatureHash"] = playerTextKey(_mediaSignature(sourceCode, url, headers)).toStdString();
    fields["hasPlaybackErrorCallback"] = static_cast<bool>(callbacks.onPlaybackError);
    fields["mounted"] = true;
    _logError(QStringLiteral("播放器媒体准备失败"), failure, std::move(fields));
  }
  s._hasError = true;
  s._errorMessage = message;
  _rebuild();
  _syncPlaybackOverlay();
  if (callbacks.onPlaybackError) callbacks.onPlaybackError(message);
  if (state->_disposed) co_return;
  // The position last reported belongs to the media that plays on, not to
  // the one requested: the retry resumes where the request asked.
  _scheduleAutomaticRetry(sourceCode, url, autoPlay, headers, requestGeneration, resumePositionMs,
                          retryable);
  emit mediaSwitchEnded(requestGeneration);
}

// The stream broke after it opened: the failure state with its retry, as for a failed open.
void VideoPlayerWidget::_onStreamError(const PlayerRef& player, const QString& message) {
  State& s = *state_;
  if (s._disposed || s._player != player || s._switching.isSwitching() || s._hasError) return;
  {
    vorn::Json fields = vorn::Json::object();
    fields["mediaGeneration"] = s._switching.mediaGeneration();
    fields["requestGeneration"] = s._switching.requestGeneration();
    fields["positionMs"] = s._reports.positionMs();
    _logError(QStringLiteral("播放器播放中断"), std::make_exception_ptr(platform::Error(message)),
              std::move(fields));
  }
  s._reports.markBroken();
  s._isReady = false;
  s._hasError = true;
  s._errorMessage = kPlaybackFailed;
  _rebuild();
  _syncPlaybackOverlay();
  const std::function<void(const QString&)> report = s._switching.callbacks()
                                                         ? s._switching.callbacks()->onPlaybackError
                                                         : parameters_.onPlaybackError;
  if (report) report(kPlaybackFailed);
}

void VideoPlayerWidget::_scheduleAutomaticRetry(QString sourceCode, QString url, bool autoPlay,
                                                std::optional<MediaHeaders> headers,
                                                int requestGeneration, qint64 resumePositionMs,
                                                bool retryable) {
  State& s = *state_;
  VideoPlayerSwitchState& switching = s._switching;
  if (s._disposed || !switching.isCurrentRequest(requestGeneration) || !retryable) return;
  if (switching.automaticRetryCount() >= 2) return;
  const int attempt = switching.countAutomaticRetry();
  switching.stopRetryTimer();
  const std::weak_ptr<State> weak = state_;
  QPointer<VideoPlayerWidget> self(this);
  switching.keepRetryTimer(environment_.clock->startTimer(
      std::chrono::seconds(2 * (attempt + 1)),
      [self, weak, sourceCode, url, autoPlay, headers, requestGeneration, resumePositionMs] {
        const auto state = weak.lock();
        if (!state || !self) return;
        state->_switching.stopRetryTimer();
        if (state->_disposed || !state->_switching.isCurrentRequest(requestGeneration)) return;
        state->_switching.markAutomaticRetryActive();
        self->_switchMedia(sourceCode, url, autoPlay, headers, resumePositionMs, true);
      }));
}

QCoro::Task<void> VideoPlayerWidget::_retry() {
  const StateRef state = state_;
  if (state->_disposed || state->_switching.isSwitching()) co_return;
  state->_switching.resetAutomaticRetries();
  // A stream that broke is taken up where it broke; a media that never
  // opened starts where it was asked to.
  const qint64 resume = state->_reports.brokenAtMs().value_or(parameters_.resumePositionMs);
  const Pending switching = _switchMedia(parameters_.sourceCode, parameters_.url, true,
                                         parameters_.headers, resume, true);
  co_await switching;
}

}  // namespace vorn
