#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

namespace vorn {

// Decodes an image body for a box of `devicePixels`: the decoder scales it
// while reading so that it covers the box, and what lies outside the box's
// centre is cropped, so no more than the box is kept. An image smaller than
// the box is kept as sent; an empty size keeps the image as sent. Fails with
// Error for a body that is no image or one too large to decode. Touches
// nothing else: safe on a worker.
QImage decodeImageForBox(const QByteArray& body, const QSize& devicePixels);

}  // namespace vorn
