#pragma once

#include <qcoro/qcorotask.h>

#include <QImage>
#include <QString>

namespace vorn::platform {

// Where screen parts get network images (posters, avatars, banners) from: the
// image at hand at once, else a fetch. The window's image cache is one.
class ImageSource {
 public:
  virtual ~ImageSource() = default;

  // The image at the address; fails when it cannot be fetched or decoded.
  virtual QCoro::Task<QImage> load(QString url) = 0;
  // The image at hand for the address, without fetching; null when absent.
  virtual QImage cached(const QString& url) const = 0;
};

}  // namespace vorn::platform
