#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "app/features/player/video_player_report_state.h"
#include "app/features/player/video_player_switch_state.h"
#include "platform/async/completion.h"
#include "platform/media/media_player.h"
#include "platform/media/media_tracks.h"
#include "platform/media/video_controller.h"
#include "platform/media/video_output_settings.h"
#include "platform/media/video_params.h"

namespace vorn {

// The loading and error state the overlay draws: loading while neither flag
// is set, nothing once the media is ready, the failure panel with the text and
// a retry button while hasError is set.
struct PlaybackOverlayState {
  bool isReady = false;
  bool hasError = false;
  QString errorMessage;

  bool operator==(const PlaybackOverlayState&) const = default;
};

// The player component's core record: the engine player, the overlay's
// state and the engine's last reports of the picture, tracks, rate and
// volume. Switching and the progress reports keep their own state in it, each
// behind its interface (the other parts keep theirs in the widget). It is
// shared (not owned by the widget alone) so that work still waiting when the
// widget goes away can see `_disposed` and end without touching the widget.
struct VideoPlayerWidgetState {
  using PlayerRef = std::shared_ptr<platform::MediaPlayer>;
  using Pending = platform::Completion<void>;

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

  bool _disposed = false;
  VideoPlayerSwitchState _switching;
  VideoPlayerReportState _reports;
  std::vector<Pending> _playerOperations;
  double _playerHeight = 0.0;
  PlaybackOverlayState _playbackOverlay;
};

}  // namespace vorn
