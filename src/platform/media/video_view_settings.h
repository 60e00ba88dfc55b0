#pragma once

#include <QColor>
#include <QPointF>
#include <optional>

#include "platform/media/video_output_settings.h"

namespace vorn::platform {

// What a video view's owner sets on it.
struct VideoViewSettings {
  VideoFit fit = VideoFit::Contain;
  QColor fillColor = Qt::black;
  QPointF alignment{0, 0};            // -1..1 on each axis; 0, 0 is centred
  std::optional<double> aspectRatio;  // absent: the video's own
  FilterQuality filterQuality = FilterQuality::Low;
  // Keep the display awake while the player plays.
  bool keepDisplayAwake = true;
  // Pause when the application goes to the background or quits, and play
  // again on return (only what this view paused).
  bool pauseInBackground = true;
  bool resumeInForeground = false;
  SubtitleViewSettings subtitles;

  bool operator==(const VideoViewSettings&) const = default;
};

// The engine's output settings with what a view of `viewHeight` pixels asks
// for (its subtitles are sized against that height).
inline VideoOutputSettings withViewSettings(VideoOutputSettings output,
                                            const VideoViewSettings& view, int viewHeight) {
  output.fit = view.fit;
  output.aspectRatio = view.aspectRatio;
  output.fillColor = view.fillColor;
  output.alignment = view.alignment;
  output.filterQuality = view.filterQuality;
  output.subtitles = view.subtitles;
  output.viewHeight = viewHeight > 0 ? viewHeight : 720;
  return output;
}

}  // namespace vorn::platform
