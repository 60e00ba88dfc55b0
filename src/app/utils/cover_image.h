#pragma once

#include <QImage>
#include <QSize>

namespace vorn {

// `image` scaled to cover `box` (logical pixels, at `devicePixelRatio`) and
// cropped to its centre, in a format a pixmap takes without converting; null
// for a null image or an empty box. Touches nothing else: safe on a worker.
QImage coverImage(const QImage& image, const QSize& box, qreal devicePixelRatio);

}  // namespace vorn
