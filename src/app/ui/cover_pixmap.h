#pragma once

#include <QImage>
#include <QPixmap>
#include <QRectF>
#include <QSize>

class QPainter;

namespace vorn {

// An image cropped to fill a box, scaled once per box: a poster painted on
// every frame of a scroll or a hover then only copies pixels instead of
// smooth-scaling the whole image again.
class CoverPixmap {
 public:
  // `image` scaled to cover `box` (logical pixels, at `devicePixelRatio`) and
  // cropped to its centre; null for a null image or an empty box.
  const QPixmap& fitted(const QImage& image, const QSize& box, qreal devicePixelRatio);

 private:
  qint64 imageKey_ = 0;
  QSize box_;
  qreal devicePixelRatio_ = 0;
  QPixmap pixmap_;
};

// Draws the image over the whole box, cropped to its centre to keep its
// proportions, through the painter's owner's `cover` (at the painted
// device's pixel ratio).
void paintCoverImage(QPainter& painter, CoverPixmap& cover, const QImage& image,
                     const QRectF& box);

}  // namespace vorn
