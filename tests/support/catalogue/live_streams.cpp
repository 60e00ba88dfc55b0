#include "support/catalogue/live_streams.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStringList>

#include "support/catalogue/media_file_reply.h"
#include "support/catalogue/service_clock.h"
#include "support/fake_service.h"

namespace vorn::testing::live_streams {

QString streamUrl(const QString& baseUrl, const QString& clip, const QString& kind) {
  if (kind == QStringLiteral("ts")) return baseUrl + QStringLiteral("/live-ts/%1.ts").arg(clip);
  return baseUrl + QStringLiteral("/live-hls/%1/index.m3u8").arg(clip);
}

QByteArray livePlaylist(int segments, std::chrono::milliseconds now) {
  const qint64 segmentMs = kSegmentSeconds * 1000;
  const qint64 newest = now.count() / segmentMs;
  const qint64 first = std::max<qint64>(0, newest - kWindowSegments + 1);
  const qint64 count = std::max(1, segments);
  QByteArray text = "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:" +
                    QByteArray::number(kSegmentSeconds) + "\n#EXT-X-MEDIA-SEQUENCE:" +
                    QByteArray::number(first) + "\n#EXT-X-DISCONTINUITY-SEQUENCE:" +
                    QByteArray::number(first / count) + "\n";
  for (qint64 sequence = first; sequence <= newest; ++sequence) {
    const qint64 segment = sequence % count;
    if (segment == 0 && sequence != first) text += "#EXT-X-DISCONTINUITY\n";
    text += "#EXTINF:" + QByteArray::number(kSegmentSeconds) + ".000,\nseg" +
            QByteArray::number(segment) + ".ts\n";
  }
  return text;
}

namespace {

int countLiveSegments(const QString& folder) {
  int count = 0;
  while (QFile::exists(QDir(folder).filePath(QStringLiteral("seg%1.ts").arg(count)))) ++count;
  return count;
}

FakeReply endlessLiveStream(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return FakeReply::empty(404);
  const QByteArray bytes = file.readAll();
  // The clip is 20 s long: a tenth of a second's bytes every 100 ms.
  constexpr int kClipSeconds = 20;
  const qsizetype piece = std::max<qsizetype>(188, bytes.size() / (kClipSeconds * 10));
  return FakeReply::text(bytes, 200, "video/mp2t")
      .inPieces(piece, std::chrono::milliseconds(100))
      .repeatedForever();
}

}  // namespace

void serveLiveStreams(FakeService& service, const ServiceClock& clock, const QStringList& clips,
                      const QString& dataDir) {
  for (const QString& clip : clips) {
    const QString folder = QDir(dataDir).filePath(clip + QStringLiteral("-hls"));
    const int segments = countLiveSegments(folder);
    if (segments > 0) {
      service.setHandler("GET", QStringLiteral("/live-hls/%1/index.m3u8").arg(clip),
                         [segments, &clock](const RecordedRequest&) {
                           const auto now = std::chrono::milliseconds(clock.now().toMSecsSinceEpoch());
                           return FakeReply::text(livePlaylist(segments, now), 200,
                                                  "application/vnd.apple.mpegurl")
                               .withHeader("Cache-Control", "no-cache");
                         });
      for (int segment = 0; segment < segments; ++segment) {
        const QString file = QDir(folder).filePath(QStringLiteral("seg%1.ts").arg(segment));
        service.setHandler("GET", QStringLiteral("/live-hls/%1/seg%2.ts").arg(clip).arg(segment),
                           [file](const RecordedRequest& request) {
                             return mediaFileReply(request, file, "video/mp2t");
                           });
      }
    }
    const QString stream = QDir(dataDir).filePath(clip + QStringLiteral(".ts"));
    if (QFile::exists(stream)) {
      service.setHandler("GET", QStringLiteral("/live-ts/%1.ts").arg(clip),
                         [stream](const RecordedRequest&) { return endlessLiveStream(stream); });
    }
  }
}

}  // namespace vorn::testing::live_streams
