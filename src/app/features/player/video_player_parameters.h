#pragma once

#include <QMap>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace vorn {

class VideoPlayerPauseController;

using MediaHeaders = QMap<QString, QString>;

// The player component's parameters. A parent replaces them as a whole
// (VideoPlayerWidget::setParameters); the component compares old and new.
struct VideoPlayerParameters {
  // Episode or stream address to play.
  QString url;
  // Play-source code of the address; "OFFLINE" plays the address unchanged.
  QString sourceCode;
  // Start playing once the first media is open (later media always play).
  bool autoPlay = false;
  // Extra HTTP headers of the play source.
  std::optional<MediaHeaders> headers;
  // Position in ms to seek to once the media is open; 0: none.
  qint64 resumePositionMs = 0;
  std::function<void(qint64 positionMs)> onPositionChanged;
  std::function<void(qint64 durationMs)> onDurationChanged;
  std::function<void()> onCompleted;
  // A media switch succeeded.
  std::function<void()> onMediaReady;
  std::function<void()> onPreviousEpisode;
  // Next-episode button and the automatic ending skip.
  std::function<void()> onNextEpisode;
  bool hasPreviousEpisode = false;
  bool hasNextEpisode = false;
  // Keys the skip settings.
  std::optional<QString> videoId;
  // Title for screenshots and the full-screen title.
  std::optional<QString> title;
  // Live channel: no danmaku, channel keys, the header "X-Is-Live".
  bool isLive = false;
  // Episode address whose danmaku is loaded, the base address for direct
  // danmaku requests, and whether danmaku come through the service's API.
  std::optional<QString> danmakuVideoUrl;
  std::optional<QString> danmakuApiBase;
  bool useDanmakuCloudParse = false;
  // Called with the failure text of a switch or of the player creation.
  std::function<void(const QString& message)> onPlaybackError;
  // The window's external pause switch; compared by identity.
  std::shared_ptr<VideoPlayerPauseController> pauseController;
  // Live mode, keys "[" and "]".
  std::function<void()> onPreviousChannel;
  std::function<void()> onNextChannel;
};

}  // namespace vorn
