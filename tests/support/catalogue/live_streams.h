#pragma once

#include <QByteArray>
#include <QString>
#include <chrono>

namespace vorn::testing {
class FakeService;
class ServiceClock;
}

// The live channels as looping streams. make-sample-media.sh cuts each live
// clip into 2 s MPEG-TS segments ("<data>/<clip>-hls/seg<N>.ts") and writes
// the whole clip as one MPEG-TS file ("<data>/<clip>.ts"). Each channel plays
// a sliding-window live playlist whose sequence follows the service clock
// (no end tag, a discontinuity where the clip starts over), or, for a
// channel marked "stream": "ts", an endless MPEG-TS stream paced at real time.
namespace vorn::testing::live_streams {

inline constexpr int kSegmentSeconds = 2;
inline constexpr int kWindowSegments = 5;

// The address parse-url gives for a channel's clip: "/live-hls/<clip>/index.m3u8"
// for "hls", "/live-ts/<clip>.ts" for "ts".
QString streamUrl(const QString& baseUrl, const QString& clip, const QString& kind);

// The live playlist of a clip with `segments` segments at the service time `now`.
QByteArray livePlaylist(int segments, std::chrono::milliseconds now);

// Serves the playlists, segments and endless streams of the clips found in
// `dataDir` on the service.
// `dataDir` on the service; the playlists follow `clock`, which outlives the service.
void serveLiveStreams(FakeService& service, const ServiceClock& clock, const QStringList& clips,
                      const QString& dataDir);

}  // namespace vorn::testing::live_streams
