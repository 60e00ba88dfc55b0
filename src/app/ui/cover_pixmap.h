#pragma once

#include <QImage>
#include <QPixmap>
#include <QRectF>
#include <QSize>
#include <memory>

#include "app/utils/cover_image.h"

class QPainter;
class QWidget;

namespace vorn {

// An image cropped to fill a box, scaled once per box: a poster painted on
// every frame of a scroll or a hover then only copies pixels instead of
// smooth-scaling the whole image again. A widget's cover is scaled on a
// worker (a large picture takes tens of milliseconds, and both windows share
// the GUI thread); the widget is repainted once it is made.
class CoverPixmap {
 public:
  CoverPixmap();
  ~CoverPixmap();
  CoverPixmap(const CoverPixmap&) = delete;
  CoverPixmap& operator=(const CoverPixmap&) = delete;

  // The cover made here and now; null for a null image or an empty box.
  const QPixmap& fitted(const QImage& image, const QSize& box, qreal devicePixelRatio);

  // The cover once made, else null: values not asked for before start making
  // it on a worker, and `owner` is repainted when it is ready. A cover asked
  // for since replaces one still being made.
  const QPixmap* ready(const QImage& image, const QSize& box, qreal devicePixelRatio,
                       QWidget* owner);

  // The last cover made of this image for another box (a resize under way),
  // or null.
  const QPixmap* earlierOf(const QImage& image) const;

 // What was asked for and what was made, shared with the worker's return.
  struct State;

 private:
  std::shared_ptr<State> state_;
};

// Draws the image over the whole box, cropped to its centre to keep its
// proportions, through the painter's owner's `cover` (at the painted
// device's pixel ratio). Painting a widget, the cover is made on a worker:
// meanwhile the earlier cover of the image is stretched over the box, or the
// image itself is drawn scaled as it goes.
void paintCoverImage(QPainter& painter, CoverPixmap& cover, const QImage& image,
                     const QRectF& box);

}  // namespace vorn
