#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace vorn::platform {

// A track of the open media as the engine reports it. The engine's special
// ids are "auto" (its own choice) and "no" (none).
struct MediaTrack {
  QString id;
  std::optional<QString> title;
  std::optional<QString> language;
  std::optional<QString> codec;

  static MediaTrack automatic() { return {QStringLiteral("auto"), {}, {}, {}}; }
  static MediaTrack none() { return {QStringLiteral("no"), {}, {}, {}}; }
  bool operator==(const MediaTrack&) const = default;
};

// The video, audio and subtitle track lists. Each list starts with the "auto"
// and "no" entries, followed by the media's own tracks in the engine's order.
struct MediaTracks {
  QList<MediaTrack> video{MediaTrack::automatic(), MediaTrack::none()};
  QList<MediaTrack> audio{MediaTrack::automatic(), MediaTrack::none()};
  QList<MediaTrack> subtitle{MediaTrack::automatic(), MediaTrack::none()};

  bool operator==(const MediaTracks&) const = default;
};

}  // namespace vorn::platform
