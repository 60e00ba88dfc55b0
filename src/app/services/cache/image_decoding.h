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

// The size an image body declares, read from its header alone; invalid when
// the header does not tell.
QSize declaredImageSize(const QByteArray& body);

// Whether decodeImageForBox keeps a picture of `declared` size (as
// declaredImageSize gives it) as sent for a box of `devicePixels`: then every
// such box gets the same image.
bool keptAsSent(const QSize& declared, const QSize& devicePixels);

}  // namespace vorn
