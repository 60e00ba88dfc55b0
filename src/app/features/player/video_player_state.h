#pragma once

#include <QMap>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/features/player/video_player_parameters.h"
#include "platform/async/completion.h"
#include "platform/media/media_player.h"
#include "platform/media/media_tracks.h"
#include "platform/media/video_controller.h"
#include "platform/media/video_output_settings.h"
#include "platform/media/video_params.h"

namespace vorn {

class PlayerTimer;

// The loading and error state the overlay draws: loading while neither flag
// is set, nothing once the media is ready, the failure panel with the text and
// a retry button while hasError is set.
struct PlaybackOverlayState {
  bool isReady = false;
  bool hasError = false;
  QString errorMessage;

  bool operator==(const PlaybackOverlayState&) const = default;
};

// The parameters' callbacks as they were when a request was accepted: the
// engine's reports always go to the request accepted last.
struct MediaCallbacks {
  bool hasNextEpisode = false;
  std::function<void()> onCompleted;
  std::function<void(qint64)> onDurationChanged;
  std::function<void()> onMediaReady;
  std::function<void()> onNextEpisode;
  std::function<void(const QString&)> onPlaybackError;
  std::function<void(qint64)> onPositionChanged;
  std::function<void()> onPreviousEpisode;

  static MediaCallbacks of(const VideoPlayerParameters& parameters);
};

// The player component's core record: the engine player, media switching and
// the engine's last reports (the parts around it keep their own state). It is
// shared (not owned by the widget alone) so that work still waiting when the
// widget goes away can see `_disposed` and end without touching the widget.
struct VideoPlayerWidgetState {
  using PlayerRef = std::shared_ptr<platform::MediaPlayer>;
  using Pending = platform::Completion<void>;
  using TimePoint = std::chrono::milliseconds;  // PlayerClock::now()

  PlayerRef _player;
  std::shared_ptr<platform::VideoController> _videoController;
  std::optional<Pending> _playerInitialization;
  bool _hardwareDecode = false;
  bool _isReady = false;
  bool _hasError = false;
  QString _errorMessage;

  // Last reports of the engine.
  platform::VideoParams _videoParams;
  platform::MediaTracks _tracks;
  bool _trackPreferencesRestored = false;
  std::optional<int> _videoWidth;
  std::optional<int> _videoHeight;
  double _rate = 1.0;
  double _volume = 100.0;

  // Resume of the current media.
  bool _resumeApplied = false;
  bool _seekInProgress = false;
  bool _needsSeekAfterReady = false;
  qint64 _resumeTargetMs = 0;
  bool _resumeRestoreCompleted = false;
  bool _playWhenReady = false;

  bool _disposed = false;
  std::optional<MediaCallbacks> _mediaCallbacks;
  qint64 _positionMs = 0;
  qint64 _durationMs = 0;
  std::optional<qint64> _previousPositionMs;
  std::optional<TimePoint> _previousPositionAt;

  std::unique_ptr<PlayerTimer> _retryTimer;
  int _mediaGeneration = 0;
  int _completionIgnoreLoggedGeneration = -1;
  int _automaticRetryCount = 0;
  bool _completionHandled = false;
  bool _isSwitchingMedia = false;
  bool _mediaReadyForEvents = false;
  bool _hasValidPosition = false;
  std::optional<TimePoint> _completionCooldownUntil;
  std::optional<Pending> _pendingSwitch;
  std::vector<Pending> _playerOperations;
  double _danmakuPosition = 0.0;  // seconds
  double _playerHeight = 0.0;
  PlaybackOverlayState _playbackOverlay;
  bool _automaticRetryActive = false;
  int _requestGeneration = 0;
  std::optional<QString> _requestedMediaSignature;
  std::optional<QString> _activeMediaSignature;
  // The request generation whose open is running in the engine: a newer
  // request stops it, so that a media that stalls while loading does not
  // hold up the switches queued behind it.
  std::optional<int> _openingRequestGeneration;
};

}  // namespace vorn
