#pragma once

// Colours read back from what a widget drew.

#include <QColor>

class QImage;
class QWidget;

namespace vorn::testing {

// How far apart two colours are: the sum of their channels' differences.
int colourGap(const QColor& a, const QColor& b);

// The pixel of the image that stands out most from `ground` (the first such);
// `ground` itself when none differs from it.
QColor mostDistinctPixel(const QImage& drawn, const QColor& ground);

// A button's fill as it draws it: just inside its left edge, half way down.
QColor buttonFill(QWidget* button);

}  // namespace vorn::testing
