#include "support/catalogue/live_streams.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

namespace vorn::testing {
namespace {

using std::chrono::milliseconds;

// The lines of a playlist that name segments, in order.
QStringList liveSegmentsOf(const QByteArray& playlist) {
  QStringList segments;
  for (const QByteArray& line : playlist.split('\n')) {
    if (line.startsWith("seg") || line == "#EXT-X-DISCONTINUITY") segments << QString::fromLatin1(line);
  }
  return segments;
}

TEST(LiveStreamsTest, PlaylistSlidesWithTheClockAndMarksEachWrap) {
  // Segment 2 s; at 21 s the newest sequence number is 10.
  const QByteArray playlist = live_streams::livePlaylist(4, milliseconds(21'000));
  EXPECT_TRUE(playlist.startsWith("#EXTM3U\n"));
  EXPECT_TRUE(playlist.contains("#EXT-X-TARGETDURATION:2\n"));
  EXPECT_TRUE(playlist.contains("#EXT-X-MEDIA-SEQUENCE:6\n"));
  EXPECT_TRUE(playlist.contains("#EXT-X-DISCONTINUITY-SEQUENCE:1\n"));
  EXPECT_FALSE(playlist.contains("#EXT-X-ENDLIST"));
  EXPECT_EQ(liveSegmentsOf(playlist),
            (QStringList{"seg2.ts", "seg3.ts", "#EXT-X-DISCONTINUITY", "seg0.ts", "seg1.ts", "seg2.ts"}));
  // Two seconds later the window moved by one segment.
  const QByteArray later = live_streams::livePlaylist(4, milliseconds(23'000));
  EXPECT_TRUE(later.contains("#EXT-X-MEDIA-SEQUENCE:7\n"));
  EXPECT_EQ(liveSegmentsOf(later).last(), QStringLiteral("seg3.ts"));
}

TEST(LiveStreamsTest, StreamAddresses) {
  const QString base = QStringLiteral("http://127.0.0.1:1");
  EXPECT_EQ(live_streams::streamUrl(base, QStringLiteral("live-01"), QStringLiteral("hls")),
            QStringLiteral("http://127.0.0.1:1/live-hls/live-01/index.m3u8"));
  EXPECT_EQ(live_streams::streamUrl(base, QStringLiteral("live-01"), QStringLiteral("ts")),
            QStringLiteral("http://127.0.0.1:1/live-ts/live-01.ts"));
}

}  // namespace
}  // namespace vorn::testing
