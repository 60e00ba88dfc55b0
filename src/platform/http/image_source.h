#pragma once

#include <qcoro/qcorotask.h>

#include <QImage>
#include <QSize>
#include <QString>

namespace vorn::platform {

// Where screen parts get network images (posters, avatars, banners) from: the
// image at hand at once, else a fetch. The window's image cache is one.
// `devicePixels` is the box the image is shown in, in device pixels: the image
// comes decoded at no more than that box (an empty size: as sent).
class ImageSource {
 public:
  virtual ~ImageSource() = default;

  // The image at the address; fails when it cannot be fetched or decoded.
  virtual QCoro::Task<QImage> load(QString url, QSize devicePixels) = 0;
  // The image at hand for the address and box, without fetching; null when
  // absent.
  virtual QImage cached(const QString& url, QSize devicePixels) const = 0;
};

}  // namespace vorn::platform
