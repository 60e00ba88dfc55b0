#pragma once

#include <qcoro/qcorotask.h>

#include <QPointer>
#include <QWidget>
#include <memory>

#include "app/services/player/video_player_environment.h"
#include "app/services/player/video_player_pause_controller.h"
#include "app/features/player/player_surfaces.h"
#include "app/features/player/video_player_parameters.h"
#include "app/features/player/video_player_preference_state.h"
#include "app/features/player/video_player_shortcut_state.h"
#include "app/features/player/video_player_skip_state.h"
#include "app/features/player/video_player_state.h"
#include "platform/core/json_fwd.h"
#include "platform/media/controls/desktop_controls_theme.h"

class QDateTime;
class QKeyEvent;

namespace vorn::platform {
class DesktopControls;
class VideoView;
}  // namespace vorn::platform

namespace vorn {

class PlayerLayers;
class ThemeController;
class VideoPlayerDanmaku;

// The embedded player component: owns at most one engine player and its video
// surface, switches media one request at a time (only the newest queued
// request runs), resolves addresses while the old media plays on, retries,
// resumes, and hands the player to the window's release queue when it goes.
//
// Life: the constructor starts the player creation and, on the next event-loop
// turn, requests the parameters' media; setParameters() is the parent's
// rebuild with new parameters; the destructor is the disposal (it waits for
// nothing; work still running sees `_disposed` and ends).
//
// Reports of the engine go to the callbacks of the request accepted last.
//
// Parts around the core, each in a file of its own: preferences, options and
// tracks (video_player_preferences.cpp), screenshots (video_player_screenshot.cpp),
// opening and ending skip (video_player_skip.cpp), danmaku (VideoPlayerDanmaku),
// keys (video_player_shortcuts.cpp), the bar, full screen and messages
// (video_player_controls.cpp). Layers over the picture: setDanmakuLayer() (under
// the overlay and the controls); danmakuPositionChanged() and
// playerHeightChanged() drive it.
class VideoPlayerWidget : public QWidget {
  Q_OBJECT

 public:
  using State = VideoPlayerWidgetState;
  using Pending = platform::Completion<void>;

  VideoPlayerWidget(VideoPlayerParameters parameters, VideoPlayerEnvironment environment,
                    QWidget* parent = nullptr);
  ~VideoPlayerWidget() override;

  const VideoPlayerParameters& parameters() const { return parameters_; }
  // The parent's rebuild with new parameters.
  void setParameters(VideoPlayerParameters parameters);

  const State& state() const { return *state_; }
  PlaybackOverlayState playbackOverlay() const { return state_->_playbackOverlay; }
  const VideoPlayerEnvironment& environment() const { return environment_; }

  // The overlay's retry button.
  QCoro::Task<void> retry() { return _retry(); }
  // User play, and play/pause (media keys, Space, the controls' button).
  void handleManualPlay() { _handleManualPlay(); }
  void handleManualPlayPause() { _handleManualPlayPause(); }

  platform::VideoView* videoView() const { return view_; }
  platform::DesktopControls* controls() const { return controls_; }
  // A layer laid over the picture, under the playback overlay and the
  // controls, sized with the picture (here and in full screen); owned by the
  // component. Null removes it. Layers take no pointer input.
  void setDanmakuLayer(QWidget* layer);
  QWidget* danmakuLayer() const;

  // The danmaku document, overlay and buttons of this component.
  VideoPlayerDanmaku& danmaku() const { return *danmaku_; }

  // The sheets and dialogs open over the player; the keys are theirs meanwhile.
  PlayerSurfaces& surfaces() { return surfaces_; }
  bool hasOpenSurface() const { return surfaces_.anyOpen(); }

  // Playback position in seconds for the danmaku layer.
  double danmakuPosition() const { return state_->_reports.danmakuPosition(); }
  // Height of the windowed player.
  double playerHeight() const { return state_->_playerHeight; }

  // Keyboard: the assigned keys, and the dialog that reassigns them.
  const PlayerShortcutMap& shortcuts() const { return keys_.shortcuts(); }
  void showShortcutSettings() { _showShortcutSettings(); }
  QCoro::Task<void> setShortcut(QString action, QString keyName) {
    return _setShortcut(std::move(action), std::move(keyName));
  }
  // The transient message over the picture ("快进 5 秒"), none when hidden.
  std::optional<QString> operationMessage() const { return keys_.operationMessage(); }
  void showOperationMessage(const QString& message) { _showOperationMessage(message); }
  // Full screen of the video view together with the window's.
  QCoro::Task<void> toggleFullscreen() { return _toggleFullscreenWithFocus(); }
  QCoro::Task<void> exitFullscreen() { return _exitFullscreenWithFocus(); }
  bool isPlayerFullscreen() const { return _isPlayerFullscreen(); }

  // Options, tracks and screenshots.
  QCoro::Task<void> setRate(double rate) { return _setRate(rate); }
  QCoro::Task<void> setAspectRatio(QString ratio) { return _setAspectRatio(std::move(ratio)); }
  QCoro::Task<void> setVideoFit(platform::VideoFit fit) { return _setVideoFit(fit); }
  std::optional<double> selectedAspectRatio() const;
  QString resolutionText() const;
  void showPlaybackOptions() { _showPlaybackOptions(); }
  void showAudioTracks() { _showAudioTracks(); }
  void showSubtitleTracks() { _showSubtitleTracks(); }
  QCoro::Task<void> takeScreenshot() { return _takeScreenshotNow(); }
  QCoro::Task<void> chooseScreenshotDirectory() { return _chooseScreenshotDirectory(); }
  QCoro::Task<QString> screenshotDirectory() { return _getScreenshotDirectory(); }
  QCoro::Task<void> savePreferences() { return _savePreferences(); }
  // Waits until the stored preferences and skip settings were read.
  QCoro::Task<void> whenSettingsLoaded();
  // The skip buttons over the picture and the skip settings dialog.
  bool showsSkipOpening() const { return _shouldShowSkipOpening(); }
  bool showsSkipEnding() const { return _shouldShowSkipEnding(); }
  const VideoPlayerSkipState& skipState() const { return *skip_; }
  const VideoPlayerPreferenceState& preferenceState() const { return *options_; }
  // Media switching, and what the engine's progress reports left.
  const VideoPlayerSwitchState& switchState() const { return state_->_switching; }
  const VideoPlayerReportState& reportState() const { return state_->_reports; }
  void showSkipSettingsDialog() { _showSkipSettingsDialog(); }

  // "轨道 " and the 1-based index when the track has neither title nor language.
  static QString _trackLabel(const std::optional<QString>& title,
                             const std::optional<QString>& language, int index);
  // Hours (two digits at least), minutes and seconds joined by "-".
  static QString _formatScreenshotPosition(qint64 positionMs);
  // "vorn_<title>_<position>_<yyyyMMdd>_<HHmmss>" of a screenshot.
  static QString _screenshotBaseName(const std::optional<QString>& title, qint64 positionMs,
                                     const QDateTime& localTime);
  // Writes bytes to a new file `base`.png in `folder` (then `base`_1.png, ...),
  // never replacing a file; gives its path.
  static QString _writeScreenshotFile(const QString& folder, const QString& base,
                                      const QByteArray& bytes);

  // The media signature: source code, "|", url, "|", the header pairs
  // "key=value" sorted by key and joined by "&" (none and an empty map alike).
  static QString _mediaSignature(const QString& sourceCode, const QString& url,
                                 const std::optional<MediaHeaders>& headers);
  static bool _headersEqual(const std::optional<MediaHeaders>& a,
                            const std::optional<MediaHeaders>& b);

 signals:
  // Every publication of the overlay state, equal to the last or not.
  void playbackOverlayChanged(const vorn::PlaybackOverlayState& state);
  void danmakuPositionChanged(double seconds);
  void playerHeightChanged(double height);
  // The record changed in a way the body may show (the "rebuild").
  void stateChanged();
  // A media switch of `requestGeneration` ended (success, failure or bail-out).
  void mediaSwitchEnded(int requestGeneration);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  using StateRef = std::shared_ptr<State>;
  using PlayerRef = State::PlayerRef;

  // Lifecycle and switching.
  void _requestFirstMedia();
  Pending _switchMedia(QString sourceCode, QString url, bool autoPlay,
                       std::optional<MediaHeaders> headers, qint64 resumePositionMs,
                       bool force = false);
  int _acceptMediaRequest(const QString& signature, const QString& signatureHash, bool force,
                          bool keepsLoadedMedia);
  Pending _keepLoadedMedia(const QString& signature, const QString& signatureHash);
  void _takeUpLoadedMedia(int requestGeneration, const QString& signatureHash);
  QCoro::Task<void> _runQueuedSwitch(Pending previous, StateRef state, int requestGeneration,
                                     QString signatureHash, QString sourceCode, QString url,
                                     bool autoPlay, MediaCallbacks callbacks,
                                     std::optional<MediaHeaders> headers, qint64 resume,
                                     Pending done);
  QCoro::Task<void> _switchMediaNow(QString sourceCode, QString url, bool autoPlay,
                                    MediaCallbacks callbacks, std::optional<MediaHeaders> headers,
                                    int requestGeneration, qint64 resumePositionMs);
  QCoro::Task<void> _ensurePlayer();
  QCoro::Task<void> _initializePlayerState();
  void _scheduleAutomaticRetry(QString sourceCode, QString url, bool autoPlay,
                               std::optional<MediaHeaders> headers, int requestGeneration,
                               qint64 resumePositionMs, bool retryable);
  QCoro::Task<void> _retry();
  Pending _runPlayerOperation(const PlayerRef& player,
                              std::function<QCoro::Task<void>(platform::MediaPlayer&)> operation);
  static Pending _waitForPlayerOperations(std::optional<Pending> pendingSwitch,
                                          std::vector<Pending> operations);
  void _syncPlaybackOverlay();
  void _showMediaReady();
  void _dispose();
  void _attachPlayer();
  void _rebuild();

  // External pause.
  QCoro::Task<void> _handleExternalPause(bool paused);
  VideoPlayerPauseController::HandlerRef _pauseHandlerRef();

  // Engine reports, resume and auto-play.
  void _setupStreamListeners(const PlayerRef& player);
  void _onPosition(const PlayerRef& player, std::chrono::microseconds position);
  void _onDuration(const PlayerRef& player, std::chrono::microseconds duration);
  void _onCompleted(bool completed);
  void _onStreamError(const PlayerRef& player, const QString& message);
  void _onPlaying(bool playing);
  void _onVolume(double volume);
  void _onRate(double rate);
  void _requestResumeRestore(const PlayerRef& player);
  QCoro::Task<void> _restoreResumePosition(PlayerRef player, int mediaGeneration,
                                           int requestGeneration);
  void _skipResumePastEnd(const PlayerRef& player);
  QCoro::Task<void> _playUnlessPaused(PlayerRef player);
  QCoro::Task<void> _ensureAutoPlay(PlayerRef player, int mediaGeneration, int requestGeneration);
  void _handleManualPlay();
  void _handleManualPause();
  void _handleManualPlayPause();

  // Hooks of the surrounding parts (video_player_hooks.cpp).
  void _reloadDanmaku();
  bool _handleKeyEvent(QKeyEvent& event);
  QList<platform::MediaTrack> _selectableAudioTracks() const;
  QList<platform::MediaTrack> _selectableSubtitleTracks() const;
  bool _danmakuEnabled() const;
  QWidget* _buildDanmakuToggleButton();
  QWidget* _buildDanmakuSettingsButton();

  // Options, preferences and tracks (video_player_preferences.cpp).
  Pending _loadPreferences();
  QCoro::Task<void> _loadPreferencesNow(Pending done);
  QCoro::Task<void> _savePreferences();
  QCoro::Task<void> _setRate(double rate);
  QCoro::Task<void> _setAspectRatio(QString aspectRatio);
  QCoro::Task<void> _setVideoFit(platform::VideoFit fit);
  void _showPlaybackOptions();
  void _showAudioTracks();
  void _showSubtitleTracks();
  void _showTrackSheet(bool audio);
  QCoro::Task<void> _applyChosenTrack(PlayerRef player, bool audio, QString trackId);
  QCoro::Task<void> _saveTrackPreference(std::optional<QString> audioTrackId,
                                         std::optional<QString> subtitleTrackId);
  void _restoreTrackPreferences(const PlayerRef& player, const platform::MediaTracks& tracks);
  QCoro::Task<void> _restoreTrackPreferencesNow(PlayerRef player, platform::MediaTracks tracks);

  // Screenshots (video_player_screenshot.cpp).
  void _takeScreenshot();
  QCoro::Task<void> _takeScreenshotNow();
  QCoro::Task<QString> _getScreenshotDirectory();
  QCoro::Task<void> _chooseScreenshotDirectory();

  // Opening and ending skip (video_player_skip.cpp).
  Pending _loadSkipConfig();
  QCoro::Task<void> _loadSkipConfigNow(QString videoId, Pending done);
  void _runSkipRule(qint64 positionMs);
  bool _shouldShowSkipOpening() const;
  bool _insideOpening() const;
  bool _shouldShowSkipEnding() const;
  // Whether one of the two skip buttons is on screen now.
  bool _skipButtonShown() const;
  void _startSkipOpeningWindow();
  void _skipOpening();
  void _skipEnding();
  void _showSkipSettingsDialog();
  QCoro::Task<void> _showSkipSettingsDialogNow();
  void _openSkipSettingsDialog(const QString& videoId, const VideoSkipSettings& shown);
  QCoro::Task<void> _saveSkipSettings(QString videoId, VideoSkipSettings settings);
  void _reportFailedSkipSave(const QString& videoId, const VideoSkipSettings& settings);
  void _updateSkipButtons();
  // The skip buttons and the layers' texts follow the window's font settings.
  void _followFontSettings(const ThemeController& theme);

  // Keyboard (video_player_shortcuts.cpp).
  void _handleShortcut(int qtKey);
  std::optional<QString> _shortcutActionForKey(int qtKey) const;
  std::vector<platform::KeyBinding> _keyBindings();
  QCoro::Task<void> _setShortcut(QString action, QString keyName);
  void _showShortcutSettings();

  // Control bar, full screen and messages (video_player_controls.cpp).
  platform::DesktopControlsTheme _buildMaterialDesktopControlsThemeData();
  void _applyControlsTheme();
  void _onNextEpisodePressed();
  QCoro::Task<void> _toggleFullscreenWithFocus();
  QCoro::Task<void> _exitFullscreenWithFocus();
  bool _isPlayerFullscreen() const;
  QCoro::Task<void> _handleVideoEnterFullscreen();
  QCoro::Task<void> _handleVideoExitFullscreen();
  QCoro::Task<void> _restorePlayerFocus();
  void _requestPlayerFocus(bool afterFrame = false);
  void _showMessage(const QString& message);
  void _showOperationMessage(const QString& message);
  void _applyViewSettings();
  void _updateBody();

  void _logInfo(const QString& message, vorn::Json fields) const;
  void _logWarning(const QString& message, vorn::Json fields) const;
  void _logError(const QString& message, std::exception_ptr error, vorn::Json fields) const;
  bool _isCurrentPauseOn() const;

  VideoPlayerParameters parameters_;
  VideoPlayerEnvironment environment_;
  StateRef state_;
  // Parts' states. The two with a settings load are shared with the switch
  // under way, which awaits those loads.
  std::shared_ptr<VideoPlayerSkipState> skip_ = std::make_shared<VideoPlayerSkipState>();
  std::shared_ptr<VideoPlayerPreferenceState> options_ =
      std::make_shared<VideoPlayerPreferenceState>();
  VideoPlayerShortcutState keys_;
  VideoPlayerPauseController::HandlerRef pauseHandler_;
  QList<QMetaObject::Connection> playerConnections_;
  platform::VideoView* view_ = nullptr;
  PlayerLayers* layers_ = nullptr;
  platform::DesktopControls* controls_ = nullptr;
  QString controlsSignature_;
  bool controlsThemeQueued_ = false;
  bool shownOnce_ = false;
  // Last, so that it goes first, while the layers it draws in are still there.
  QWidget* startCover_ = nullptr;
  QWidget* skipOpeningButton_ = nullptr;
  QWidget* skipEndingButton_ = nullptr;
  QObject* pointerWatcher_ = nullptr;
  std::unique_ptr<VideoPlayerDanmaku> danmaku_;
  // When the last sheet or dialog closes, the keys come back to the player.
  PlayerSurfaces surfaces_{[this] { _requestPlayerFocus(); }};
};

}  // namespace vorn
