#include "support/catalogue/media_file_reply.h"

#include <QFile>
#include <optional>
#include <utility>

namespace vorn::testing {
namespace {

struct Range {
  qint64 first = 0;
  qint64 last = 0;
};

// None: serve the whole file. A range with first > last: unsatisfiable.
std::optional<Range> requestedRange(const QByteArray& header, qint64 size) {
  const QByteArray value = header.trimmed();
  if (!value.startsWith("bytes=") || value.contains(',')) return std::nullopt;
  const QByteArray range = value.mid(6).trimmed();
  const qsizetype dash = range.indexOf('-');
  if (dash < 0) return std::nullopt;
  const QByteArray start = range.left(dash).trimmed();
  const QByteArray end = range.mid(dash + 1).trimmed();
  bool ok = false;
  if (start.isEmpty()) {
    const qint64 suffix = end.toLongLong(&ok);
    if (!ok || suffix <= 0) return std::nullopt;
    return Range{std::max<qint64>(0, size - suffix), size - 1};
  }
  const qint64 first = start.toLongLong(&ok);
  if (!ok || first < 0) return std::nullopt;
  qint64 last = size - 1;
  if (!end.isEmpty()) {
    last = end.toLongLong(&ok);
    if (!ok || last < first) return std::nullopt;
    last = std::min(last, size - 1);
  }
  if (first >= size) return Range{1, 0};
  return Range{first, last};
}

}  // namespace

FakeReply mediaFileReply(const RecordedRequest& request, const QString& filePath,
                         const QByteArray& contentType) {
  QFile file(filePath);
  if (!file.open(QIODevice::ReadOnly)) return FakeReply::text("not found\n", 404);
  const qint64 size = file.size();
  const std::optional<Range> range =
      request.hasHeader("Range") ? requestedRange(request.header("Range"), size) : std::nullopt;
  if (range && range->first > range->last) {
    return FakeReply::empty(416)
        .withHeader("Content-Range", "bytes */" + QByteArray::number(size))
        .withHeader("Content-Length", "0");
  }
  FakeReply reply;
  reply.headers.append({QByteArray("Content-Type"), contentType});
  reply.headers.append({QByteArray("Accept-Ranges"), QByteArray("bytes")});
  if (!range) {
    reply.body = file.readAll();
    return reply;
  }
  file.seek(range->first);
  reply.status = 206;
  reply.body = file.read(range->last - range->first + 1);
  reply.headers.append({QByteArray("Content-Range"), "bytes " + QByteArray::number(range->first) +
                                                         '-' + QByteArray::number(range->last) +
                                                         '/' + QByteArray::number(size)});
  return reply;
}

}  // namespace vorn::testing
