#pragma once

#include <QByteArray>
#include <QImage>

namespace vorn::platform {

// The modules of a QR code: the smallest version that holds the bytes, error
// correction level L, the bytes taken as they are (8-bit, case kept).
struct QrCodeMatrix {
  int width = 0;              // modules per side
  QByteArray dark;            // width × width, row by row: 1 dark, 0 light

  bool isDark(int x, int y) const { return dark.at(y * width + x) != 0; }
};

// Fails with FormatError when the data cannot be encoded (too long, empty).
QrCodeMatrix encodeQrCode(const QByteArray& data);

// Black square modules on white, `quietModules` of white around them, each
// module `moduleSize` pixels wide.
QImage paintQrCode(const QrCodeMatrix& matrix, int moduleSize, int quietModules = 4);

}  // namespace vorn::platform
