#include "app/services/cache/image_decoding.h"

#include <QBuffer>
#include <QImageReader>

#include "app/utils/cover_image.h"
#include "platform/core/errors.h"

namespace vorn {

namespace {

// The decoder's own limit on what it allocates, checked against the full
// size too: a decoder that scales while reading would otherwise take any size.
bool exceedsDecodeLimit(const QSize& size) {
  constexpr qint64 kBytesPerPixel = 4;
  const qint64 limit = qint64(QImageReader::allocationLimit()) * 1024 * 1024;
  return limit > 0 && qint64(size.width()) * size.height() * kBytesPerPixel > limit;
}

bool covers(const QSize& image, const QSize& box) {
  return image.width() >= box.width() && image.height() >= box.height();
}

}  // namespace

bool keptAsSent(const QSize& declared, const QSize& devicePixels) {
  return devicePixels.isEmpty() || !declared.isValid() || !covers(declared, devicePixels);
}

QSize declaredImageSize(const QByteArray& body) {
  QBuffer buffer;
  buffer.setData(body);
  buffer.open(QIODevice::ReadOnly);
  return QImageReader(&buffer).size();
}

QImage decodeImageForBox(const QByteArray& body, const QSize& devicePixels) {
  QBuffer buffer;
  buffer.setData(body);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  const QSize sent = reader.size();
  if (sent.isValid() && exceedsDecodeLimit(sent)) {
    throw platform::Error(QStringLiteral("图片过大"));
  }
  const bool scale = !keptAsSent(sent, devicePixels);
  if (scale) reader.setScaledSize(sent.scaled(devicePixels, Qt::KeepAspectRatioByExpanding));
  QImage image = reader.read();
  if (image.isNull()) throw platform::Error(QStringLiteral("图片无法解码"));
  if (!scale || !covers(image.size(), devicePixels)) return image;
  return coverImage(image, devicePixels, 1.0);
}

}  // namespace vorn
