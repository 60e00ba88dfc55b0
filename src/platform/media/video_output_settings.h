#pragma once

#include <QColor>
#include <QMarginsF>
#include <QPointF>
#include <optional>

namespace vorn::platform {

// How the picture fills the video area.
enum class VideoFit { Contain, Cover, Fill };

// Scaling filter quality of the picture.
enum class FilterQuality { Low, Medium, High };

// Look of the engine-drawn subtitles. Sizes are logical pixels of the video
// area, whatever its size.
struct SubtitleViewSettings {
  bool visible = true;
  double fontSize = 32;
  bool bold = false;
  QColor color = QColor::fromRgba(0xFFFFFFFF);
  QColor backgroundColor = QColor::fromRgba(0xAA000000);
  double letterSpacing = 0;
  double wordSpacing = 0;   // the engine has no word spacing; kept for completeness
  double lineHeight = 1.4;  // the engine has no line height; kept for completeness
  Qt::Alignment alignment = Qt::AlignHCenter;
  QMarginsF padding{16, 0, 16, 24};

  bool operator==(const SubtitleViewSettings&) const = default;
};

// Everything about the picture that the engine draws itself.
struct VideoOutputSettings {
  bool hardwareAcceleration = false;
  VideoFit fit = VideoFit::Contain;
  std::optional<double> aspectRatio;  // absent: the video's own
  QColor fillColor = Qt::black;
  QPointF alignment{0, 0};  // -1..1 on each axis; 0, 0 is centred
  FilterQuality filterQuality = FilterQuality::Low;
  SubtitleViewSettings subtitles;
  // Extra space under the subtitles (the controls' bar while it shows).
  double subtitleBottomInset = 0;
  // Logical height of the video area; sizes of subtitles follow it.
  double viewHeight = 720;

  bool operator==(const VideoOutputSettings&) const = default;
};

}  // namespace vorn::platform
