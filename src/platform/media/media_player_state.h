#pragma once

#include <QString>
#include <chrono>
#include <optional>

#include "platform/media/media_tracks.h"
#include "platform/media/video_params.h"

namespace vorn::platform {

// What a player knows right now; each member follows its report stream.
struct MediaPlayerState {
  bool playing = false;
  bool completed = false;
  std::chrono::microseconds position{0};
  std::chrono::microseconds duration{0};
  // How far ahead of the start the media is buffered (for the seek bar).
  std::chrono::microseconds buffer{0};
  double volume = 100.0;  // 0..100
  double rate = 1.0;
  MediaTracks tracks;
  QString videoTrackId = QStringLiteral("auto");
  QString audioTrackId = QStringLiteral("auto");
  QString subtitleTrackId = QStringLiteral("auto");
  VideoParams videoParams;
  std::optional<int> width;
  std::optional<int> height;
};

}  // namespace vorn::platform
