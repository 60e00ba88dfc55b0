// A picture far larger than any box it is shown in, as a small PNG body.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QSize>

namespace vorn::testing {

inline constexpr QSize kLargePngSize{5700, 5700};

// A PNG body of one colour.
inline QByteArray pngBodyOf(const QSize& size, QImage::Format format = QImage::Format_RGB32,
                            Qt::GlobalColor colour = Qt::red) {
  QImage image(size, format);
  image.fill(colour);
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return png;
}

// A 5700 × 5700 PNG of one grey, a few hundred kilobytes at most: made once.
inline const QByteArray& largePngBody() {
  static const QByteArray body = pngBodyOf(kLargePngSize, QImage::Format_Grayscale8, Qt::gray);
  return body;
}

}  // namespace vorn::testing
