#include "platform/qr/qr_code_image.h"

#include <qrencode.h>

#include <QPainter>
#include <memory>
#include <string>

#include "platform/core/errors.h"

namespace vorn::platform {

QrCodeMatrix encodeQrCode(const QByteArray& data) {
  if (data.isEmpty()) throw FormatError("a QR code needs at least one byte");
  // Version 0: the smallest that holds the data.
  std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
      QRcode_encodeData(static_cast<int>(data.size()),
                        reinterpret_cast<const unsigned char*>(data.constData()), 0, QR_ECLEVEL_L),
      &QRcode_free);
  if (!code) {
    throw FormatError("the data does not fit a QR code (" + std::to_string(data.size()) +
                      " bytes)");
  }
  QrCodeMatrix matrix;
  matrix.width = code->width;
  matrix.dark.resize(qsizetype(code->width) * code->width);
  for (int i = 0; i < code->width * code->width; ++i) {
    matrix.dark[i] = static_cast<char>(code->data[i] & 1);
  }
  return matrix;
}

QImage paintQrCode(const QrCodeMatrix& matrix, int moduleSize, int quietModules) {
  const int side = (matrix.width + 2 * quietModules) * moduleSize;
  QImage image(side, side, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  for (int y = 0; y < matrix.width; ++y) {
    for (int x = 0; x < matrix.width; ++x) {
      if (!matrix.isDark(x, y)) continue;
      painter.fillRect((x + quietModules) * moduleSize, (y + quietModules) * moduleSize,
                       moduleSize, moduleSize, Qt::black);
    }
  }
  return image;
}

}  // namespace vorn::platform
