#include "app/utils/cover_image.h"

#include <QRect>
#include <QSizeF>

namespace vorn {

QImage coverImage(const QImage& image, const QSize& box, qreal devicePixelRatio) {
  const QSize device = (QSizeF(box) * devicePixelRatio).toSize();
  if (image.isNull() || device.isEmpty()) return QImage();
  const QImage scaled =
      image.scaled(device, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
  const QRect centre((scaled.width() - device.width()) / 2,
                     (scaled.height() - device.height()) / 2, device.width(), device.height());
  QImage cover = scaled.copy(centre).convertToFormat(
      scaled.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
  cover.setDevicePixelRatio(devicePixelRatio);
  return cover;
}

}  // namespace vorn
