#include "app/ui/cover_pixmap.h"

#include <QPaintDevice>
#include <QPainter>

namespace vorn {

const QPixmap& CoverPixmap::fitted(const QImage& image, const QSize& box,
                                   qreal devicePixelRatio) {
  if (image.cacheKey() == imageKey_ && box == box_ && devicePixelRatio == devicePixelRatio_) {
    return pixmap_;
  }
  imageKey_ = image.cacheKey();
  box_ = box;
  devicePixelRatio_ = devicePixelRatio;
  const QSize device = (QSizeF(box) * devicePixelRatio).toSize();
  if (image.isNull() || device.isEmpty()) {
    pixmap_ = QPixmap();
    return pixmap_;
  }
  const QImage scaled =
      image.scaled(device, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
  const QRect centre((scaled.width() - device.width()) / 2,
                     (scaled.height() - device.height()) / 2, device.width(), device.height());
  pixmap_ = QPixmap::fromImage(scaled.copy(centre));
  pixmap_.setDevicePixelRatio(devicePixelRatio);
  return pixmap_;
}

void paintCoverImage(QPainter& painter, CoverPixmap& cover, const QImage& image,
                     const QRectF& box) {
  const QPaintDevice* device = painter.device();
  const qreal ratio = device != nullptr ? device->devicePixelRatio() : 1.0;
  painter.drawPixmap(box.topLeft(), cover.fitted(image, box.size().toSize(), ratio));
}

}  // namespace vorn
