#include "app/features/player/video_player_widget.h"
#include "app/features/player/video_player_support.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "app/services/player/player_clock.h"
#include "app/services/player/player_debug.h"
#include "app/services/player/player_log.h"
#include "app/services/player/player_release_queue.h"
#include "app/features/player/player_layers.h"
#include "app/features/player/player_pointer_watcher.h"
#include "app/features/player/player_spinner.h"
#include "app/features/player/skip_button.h"
#include "app/features/player/video_player_danmaku.h"
#include "app/ui/window_keys.h"
#include "platform/async/fire_and_forget.h"
#include "platform/core/errors.h"
#include "platform/core/json.h"
#include "platform/media/controls/desktop_controls.h"
#include "platform/media/video_view.h"

namespace vorn {

namespace {

using Pending = VideoPlayerWidget::Pending;

using video_player_support::finishedCompletion;
using video_player_support::flagText;

QCoro::Task<void> trackOperation(std::shared_ptr<VideoPlayerWidgetState> state,
                                 std::shared_ptr<platform::MediaPlayer> player,
                                 std::function<QCoro::Task<void>(platform::MediaPlayer&)> operation,
                                 Pending result, Pending tracked) {
  std::exception_ptr failure;
  try {
    QCoro::Task<void> running = operation(*player);
    co_await std::move(running);
  } catch (...) {
    failure = std::current_exception();
  }
  auto& operations = state->_playerOperations;
  operations.erase(std::remove(operations.begin(), operations.end(), tracked), operations.end());
  if (failure) {
    result.fail(failure);
  } else {
    result.complete();
  }
  tracked.complete();
}

QCoro::Task<void> waitIgnoringFailures(std::vector<Pending> pending, Pending done) {
  for (const Pending& each : pending) {
    try {
      co_await each;
    } catch (...) {
    }
  }
  done.complete();
}

}  // namespace

MediaCallbacks MediaCallbacks::of(const VideoPlayerParameters& parameters) {
  return MediaCallbacks{parameters.hasNextEpisode,     parameters.onCompleted,
                        parameters.onDurationChanged,  parameters.onMediaReady,
                        parameters.onNextEpisode,      parameters.onPlaybackError,
                        parameters.onPositionChanged,  parameters.onPreviousEpisode};
}

VideoPlayerWidget::VideoPlayerWidget(VideoPlayerParameters parameters,
                                     VideoPlayerEnvironment environment, QWidget* parent)
    : QWidget(parent),
      parameters_(std::move(parameters)),
      environment_(std::move(environment)),
      state_(std::make_shared<State>()) {
  setObjectName(QStringLiteral("videoPlayer"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  view_ = new platform::VideoView(this);
  view_->setObjectName(QStringLiteral("videoPlayerView"));
  // A press on the picture asks for the keys.
  WindowKeys::markTakesKeysOnPress(view_->focusProxy() ? view_->focusProxy() : view_);
  layout->addWidget(view_);
  layers_ = new PlayerLayers;
  controls_ = new platform::DesktopControls(*view_);
  layers_->setControls(controls_);
  view_->setControls(layers_);
  layers_->setClock(environment_.clock);
  startCover_ = new QWidget(this);
  startCover_->setObjectName(QStringLiteral("playerStartCover"));
  startCover_->setAttribute(Qt::WA_StyledBackground);
  startCover_->setStyleSheet(QStringLiteral("QWidget#playerStartCover { background: black; }"));
  auto* coverLayout = new QVBoxLayout(startCover_);
  coverLayout->addWidget(new PlayerSpinner(40, 4, startCover_), 0, Qt::AlignCenter);
  skipOpeningButton_ = new SkipButton(PlayerBarIcon::fastForward, QStringLiteral("跳过片头"),
                                      QStringLiteral("playerSkipOpening"), this);
  skipEndingButton_ = new SkipButton(PlayerBarIcon::skipNext, QStringLiteral("跳过片尾"),
                                     QStringLiteral("playerSkipEnding"), this);
  connect(static_cast<QPushButton*>(skipOpeningButton_), &QPushButton::clicked, this,
          [this] { _skipOpening(); });
  connect(static_cast<QPushButton*>(skipEndingButton_), &QPushButton::clicked, this,
          [this] { _skipEnding(); });
  PlayerPointerWatcher::Handlers pointer;
  pointer.pressed = [this] { _requestPlayerFocus(); };
  pointer.released = [this] { _requestPlayerFocus(true); };
  pointer.moved = [this] { layers_->pointerMoved(); };
  pointer.left = [this] { layers_->pointerLeft(); };
  pointerWatcher_ = new PlayerPointerWatcher(layers_, std::move(pointer), this);
  connect(layers_, &PlayerLayers::retryRequested, this, [this] {
    platform::fireAndForget(_retry(), QStringLiteral("播放器重试"), [](std::exception_ptr) {});
  });

  danmaku_ = std::make_unique<VideoPlayerDanmaku>(*this, environment_.fetchDanmaku,
                                                  environment_.danmakuSettings, environment_.theme);
  connect(danmaku_.get(), &VideoPlayerDanmaku::enabledChanged, this,
          &VideoPlayerWidget::_applyControlsTheme);
  if (environment_.theme) _followFontSettings(*environment_.theme);

  // Creation.
  if (parameters_.pauseController) parameters_.pauseController->attach(_pauseHandlerRef());
  view_->setKeyHandler([this](QKeyEvent& event) { return _handleKeyEvent(event); });
  view_->setFullscreenCallbacks([this] { return _handleVideoEnterFullscreen(); },
                                [this] { return _handleVideoExitFullscreen(); });
  connect(view_, &platform::VideoView::fullscreenChanged, layers_, &PlayerLayers::setFullscreen);
  connect(view_, &platform::VideoView::fullscreenChanged, this, [this] { _updateSkipButtons(); });
  layers_->setTitle(parameters_.title.value_or(QString()));
  _applyControlsTheme();
  connect(this, &VideoPlayerWidget::stateChanged, this, &VideoPlayerWidget::_applyControlsTheme);
  connect(this, &VideoPlayerWidget::stateChanged, this, &VideoPlayerWidget::_applyViewSettings);
  connect(this, &VideoPlayerWidget::stateChanged, this, &VideoPlayerWidget::_updateBody);
  connect(this, &VideoPlayerWidget::stateChanged, this, &VideoPlayerWidget::_updateSkipButtons);
  _applyViewSettings();
  _updateBody();
  options_->setLoad(_loadPreferences());
  skip_->setSettingsLoad(_loadSkipConfig());
  platform::fireAndForget(_ensurePlayer(), QStringLiteral("播放器创建"), [](std::exception_ptr) {});
  QMetaObject::invokeMethod(this, &VideoPlayerWidget::_requestFirstMedia, Qt::QueuedConnection);
}

VideoPlayerWidget::~VideoPlayerWidget() {
  // The watcher filters the whole application's events: it goes first, so the
  // events of the children being torn down never reach this half-destroyed
  // player.
  delete std::exchange(pointerWatcher_, nullptr);
  _dispose();
}

void VideoPlayerWidget::_requestFirstMedia() {
  if (state_->_disposed) return;
  qCDebug(lcPlayer).noquote() << QStringLiteral("播放器媒体请求: source=") + parameters_.sourceCode +
                                     QStringLiteral(",urlKey=") + playerTextKey(parameters_.url) +
                                     QStringLiteral(",resume=") +
                                     QString::number(parameters_.resumePositionMs) +
                                     QStringLiteral(",autoPlay=") +
                                     (parameters_.autoPlay ? QStringLiteral("true")
                                                           : QStringLiteral("false"));
  _switchMedia(parameters_.sourceCode, parameters_.url, parameters_.autoPlay, parameters_.headers,
               parameters_.resumePositionMs);
}

void VideoPlayerWidget::setParameters(VideoPlayerParameters parameters) {
  VideoPlayerParameters old = std::exchange(parameters_, std::move(parameters));
  State& s = *state_;
  layers_->setTitle(parameters_.title.value_or(QString()));
  _applyControlsTheme();
  if (old.pauseController != parameters_.pauseController) {
    if (old.pauseController) old.pauseController->detach(_pauseHandlerRef());
    if (parameters_.pauseController) parameters_.pauseController->attach(_pauseHandlerRef());
  }
  const auto trimmed = [](const std::optional<QString>& id) {
    return id ? std::optional<QString>(id->trimmed()) : std::nullopt;
  };
  if (trimmed(old.videoId) != trimmed(parameters_.videoId)) skip_->setSettingsLoad(_loadSkipConfig());
  const bool sourceChanged = old.sourceCode != parameters_.sourceCode;
  const bool urlChanged = old.url != parameters_.url;
  const bool headersChanged = !_headersEqual(parameters_.headers, old.headers);
  if (!sourceChanged && !urlChanged && !headersChanged) {
    if (old.danmakuVideoUrl != parameters_.danmakuVideoUrl ||
        old.danmakuApiBase != parameters_.danmakuApiBase ||
        old.useDanmakuCloudParse != parameters_.useDanmakuCloudParse) {
      _reloadDanmaku();
    }
    const qint64 resume = parameters_.resumePositionMs;
    if (resume == old.resumePositionMs) return;
    if (resume <= 5000 || s._reports.resumeApplied() || s._disposed) return;
    s._reports.requestResume(resume);
    if (s._player && s._switching.readyForEvents() && !s._reports.seekInProgress()) {
      _requestResumeRestore(s._player);
    }
    return;
  }
  s._switching.resetAutomaticRetries();
  const QString oldSignature = _mediaSignature(old.sourceCode, old.url, old.headers);
  const QString newSignature =
      _mediaSignature(parameters_.sourceCode, parameters_.url, parameters_.headers);
  vorn::Json fields = vorn::Json::object();
  fields["mediaGeneration"] = s._switching.mediaGeneration();
  fields["requestGeneration"] = s._switching.requestGeneration();
  fields["sourceChanged"] = sourceChanged;
  fields["urlChanged"] = urlChanged;
  fields["headersChanged"] = headersChanged;
  fields["resolvedFlagChanged"] = false;
  fields["oldMediaSignatureHash"] = playerTextKey(oldSignature).toStdString();
  fields["newMediaSignatureHash"] = playerTextKey(newSignature).toStdString();
  fields["mounted"] = !s._disposed;
  _logInfo(QStringLiteral("播放器媒体参数变化"), std::move(fields));
  qCDebug(lcPlayer).noquote() << QStringLiteral("播放器 媒体参数变化 sourceChanged=") +
                                     flagText(sourceChanged) + QStringLiteral(",urlChanged=") +
                                     flagText(urlChanged) + QStringLiteral(",headersChanged=") +
                                     flagText(headersChanged) + QStringLiteral(",oldSource=") +
                                     old.sourceCode + QStringLiteral(",newSource=") +
                                     parameters_.sourceCode + QStringLiteral(",oldUrlKey=") +
                                     playerTextKey(old.url) + QStringLiteral(",newUrlKey=") +
                                     playerTextKey(parameters_.url);
  _switchMedia(parameters_.sourceCode, parameters_.url, true, parameters_.headers,
               parameters_.resumePositionMs);
}

QString VideoPlayerWidget::_mediaSignature(const QString& sourceCode, const QString& url,
                                           const std::optional<MediaHeaders>& headers) {
  QStringList pairs;
  if (headers) {
    // QMap keeps its keys sorted.
    for (auto it = headers->cbegin(); it != headers->cend(); ++it) {
      pairs.push_back(it.key() + u'=' + it.value());
    }
  }
  return sourceCode + u'|' + url + u'|' + pairs.join(u'&');
}

bool VideoPlayerWidget::_headersEqual(const std::optional<MediaHeaders>& a,
                                      const std::optional<MediaHeaders>& b) {
  if (!a && !b) return true;
  if (!a || !b) return false;
  return *a == *b;
}

void VideoPlayerWidget::_syncPlaybackOverlay() {
  State& s = *state_;
  s._playbackOverlay = PlaybackOverlayState{s._isReady, s._hasError, s._errorMessage};
  layers_->showOverlay(s._playbackOverlay);
  emit playbackOverlayChanged(s._playbackOverlay);
}

void VideoPlayerWidget::_rebuild() { emit stateChanged(); }

Pending VideoPlayerWidget::_runPlayerOperation(
    const PlayerRef& player, std::function<QCoro::Task<void>(platform::MediaPlayer&)> operation) {
  State& s = *state_;
  if (s._disposed || !player || player != s._player) return finishedCompletion();
  Pending result;
  Pending tracked;
  s._playerOperations.push_back(tracked);
  QCoro::Task<void> running =
      trackOperation(state_, player, std::move(operation), result, tracked);
  return result;
}

Pending VideoPlayerWidget::_waitForPlayerOperations(std::optional<Pending> pendingSwitch,
                                                    std::vector<Pending> operations) {
  if (pendingSwitch) operations.insert(operations.begin(), *pendingSwitch);
  Pending done;
  QCoro::Task<void> waiting = waitIgnoringFailures(std::move(operations), done);
  return done;
}

void VideoPlayerWidget::_dispose() {
  State& s = *state_;
  if (s._disposed) return;
  s._disposed = true;
  if (parameters_.pauseController && pauseHandler_) {
    parameters_.pauseController->detach(pauseHandler_);
  }
  s._switching.stopRetryTimer();
  keys_.stopOperationMessageTimer();
  skip_->stopOpeningTimer();
  for (const auto& connection : std::as_const(playerConnections_)) disconnect(connection);
  playerConnections_.clear();
  PlayerRef player = std::exchange(s._player, nullptr);
  const std::optional<Pending> pendingSwitch = s._switching.queuedSwitch();
  const std::vector<Pending> operations = s._playerOperations;
  view_->setController(nullptr);
  s._videoController.reset();
  if (player) {
    environment_.releaseQueue->disposePlayer(
        std::move(player), _waitForPlayerOperations(pendingSwitch, operations));
  }
}

// Black with a spinner until the engine player and its video controller exist.
void VideoPlayerWidget::_updateBody() {
  const bool ready = state_->_player && state_->_videoController;
  startCover_->setGeometry(rect());
  startCover_->setVisible(!ready);
  if (!ready) startCover_->raise();
}

QCoro::Task<void> VideoPlayerWidget::whenSettingsLoaded() {
  const std::shared_ptr<const VideoPlayerSkipState> skip = skip_;
  const std::shared_ptr<const VideoPlayerPreferenceState> options = options_;
  if (options->load()) {
    const Pending loading = *options->load();
    co_await loading;
  }
  if (skip->settingsLoad()) {
    const Pending loading = *skip->settingsLoad();
    co_await loading;
  }
}

// The player takes the keys when it first shows, so that its shortcuts work without a click
// on the picture (which would pause it), unless the user is typing somewhere else.
void VideoPlayerWidget::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (std::exchange(shownOnce_, true)) return;
  QTimer::singleShot(0, this, [this] {
    const QWidget* focused = window()->focusWidget();
    const bool typing = focused && focused != view_ && focused->testAttribute(Qt::WA_InputMethodEnabled);
    if (!typing && isVisible()) _requestPlayerFocus();
  });
}

void VideoPlayerWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  startCover_->setGeometry(rect());
  _updateSkipButtons();
  // The windowed height only, stored after the frame.
  if (_isPlayerFullscreen() || event->size().height() == state_->_playerHeight) return;
  QTimer::singleShot(0, this, [this] {
    const double height = this->height();
    if (state_->_disposed || _isPlayerFullscreen() || height == state_->_playerHeight) return;
    state_->_playerHeight = height;
    emit playerHeightChanged(height);
  });
}

void VideoPlayerWidget::setDanmakuLayer(QWidget* layer) { layers_->setDanmakuLayer(layer); }

QWidget* VideoPlayerWidget::danmakuLayer() const { return layers_->danmakuLayer(); }

bool VideoPlayerWidget::_isCurrentPauseOn() const {
  return parameters_.pauseController && parameters_.pauseController->isPaused();
}

void VideoPlayerWidget::_logInfo(const QString& message, vorn::Json fields) const {
  if (environment_.log) environment_.log->post(DiagnosticLevel::info, message, std::move(fields));
}

void VideoPlayerWidget::_logWarning(const QString& message, vorn::Json fields) const {
  if (environment_.log) environment_.log->post(DiagnosticLevel::warning, message, std::move(fields));
}

void VideoPlayerWidget::_logError(const QString& message, std::exception_ptr error,
                                  vorn::Json fields) const {
  if (environment_.log) {
    environment_.log->post(DiagnosticLevel::error, message, std::move(fields), std::move(error));
  }
}

// Player creation.

QCoro::Task<void> VideoPlayerWidget::_ensurePlayer() {
  const StateRef state = state_;
  if (state->_player || state->_disposed) co_return;
  if (state->_playerInitialization) {
    const Pending running = *state->_playerInitialization;
    co_await running;  // never fails
    co_return;
  }
  const std::shared_ptr<PlayerReleaseQueue> queue = environment_.releaseQueue;
  Pending wrapper;
  state->_playerInitialization = wrapper;
  queue->addInitialization(wrapper);
  try {
    QCoro::Task<void> creating = _initializePlayerState();
    co_await std::move(creating);
  } catch (...) {
    queue->addInitializationError(std::current_exception());
  }
  queue->removeInitialization(wrapper);
  if (state->_playerInitialization == wrapper) state->_playerInitialization.reset();
  wrapper.complete();
}

QCoro::Task<void> VideoPlayerWidget::_initializePlayerState() {
  const StateRef state = state_;
  if (state->_player || state->_disposed) co_return;
  const std::shared_ptr<PlayerReleaseQueue> queue = environment_.releaseQueue;
  const std::shared_ptr<PlayerLog> log = environment_.log;
  PlayerRef created;
  try {
    const Pending tail = queue->tail();
    co_await tail;
    if (state->_disposed || state->_player) co_return;
    platform::MediaPlayerConfiguration configuration;
    configuration.videoOutput = QStringLiteral("gpu");
    configuration.bufferBytes = 67108864;
    QCoro::Task<PlayerRef> creating = environment_.createPlayer(configuration);
    created = co_await std::move(creating);
    if (state->_disposed) {
      if (created) queue->disposePlayer(std::exchange(created, nullptr));
      co_return;
    }
    if (!created) throw platform::Error("no media player was created");
    QCoro::Task<bool> reading = environment_.readHardwareDecode
                                    ? environment_.readHardwareDecode()
                                    : []() -> QCoro::Task<bool> { co_return false; }();
    const bool hardwareDecode = co_await std::move(reading);
    if (state->_disposed) {
      queue->disposePlayer(std::exchange(created, nullptr));
      co_return;
    }
    state->_hardwareDecode = hardwareDecode;
    auto controller = std::make_shared<platform::VideoController>(*created, hardwareDecode);
    state->_player = created;
    state->_videoController = controller;
    _attachPlayer();
    _rebuild();
  } catch (...) {
    const std::exception_ptr failure = std::current_exception();
    if (created && created != state->_player) queue->disposePlayer(std::exchange(created, nullptr));
    vorn::Json fields = vorn::Json::object();
    fields["hardwareDecode"] = state->_hardwareDecode;
    fields["disposed"] = state->_disposed;
    fields["hasPlayer"] = state->_player != nullptr;
    fields["hasActiveMedia"] = state->_switching.requestedSignature().has_value();
    if (log) log->post(DiagnosticLevel::error, QStringLiteral("播放器初始化失败"), std::move(fields), failure);
    if (!state->_disposed) {
      state->_hasError = true;
      state->_errorMessage = QStringLiteral("播放器初始化失败，请稍后重试");
      _rebuild();
      _syncPlaybackOverlay();
      if (parameters_.onPlaybackError) parameters_.onPlaybackError(state->_errorMessage);
    }
    std::rethrow_exception(failure);
  }
}

void VideoPlayerWidget::_attachPlayer() {
  State& s = *state_;
  view_->setController(s._videoController.get());
  _setupStreamListeners(s._player);
}

// External pause.

VideoPlayerPauseController::HandlerRef VideoPlayerWidget::_pauseHandlerRef() {
  if (!pauseHandler_) {
    pauseHandler_ = std::make_shared<VideoPlayerPauseController::Handler>(
        [this](bool paused) { return _handleExternalPause(paused); });
  }
  return pauseHandler_;
}

QCoro::Task<void> VideoPlayerWidget::_handleExternalPause(bool paused) {
  const StateRef state = state_;
  if (state->_disposed) co_return;
  if (paused) {
    state->_reports.setPlayWhenReady(false);
    if (state->_player) {
      Pending pausing = _runPlayerOperation(
          state->_player, [](platform::MediaPlayer& player) { return player.pause(); });
      co_await pausing;
    }
    co_return;
  }
  const auto controller = parameters_.pauseController;
  if (!controller || !controller->resumeAfterPause()) co_return;
  const PlayerRef player = state->_player;
  const bool readyForEvents = state->_switching.readyForEvents();
  if (!player || !readyForEvents || state->_reports.needsSeekAfterReady()) {
    state->_reports.setPlayWhenReady(true);
    if (player && readyForEvents) _requestResumeRestore(player);
    co_return;
  }
  Pending playing =
      _runPlayerOperation(player, [](platform::MediaPlayer& engine) { return engine.play(); });
  co_await playing;
  if (state->_disposed) co_return;
  if (controller->isPaused()) {
    Pending pausing =
        _runPlayerOperation(player, [](platform::MediaPlayer& engine) { return engine.pause(); });
    co_await pausing;
  }
}

}  // namespace vorn
