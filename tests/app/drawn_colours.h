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

// The colour most pixels of the image have (a control's fill under its text).
QColor commonestPixel(const QImage& drawn);

// How far apart two colours read, from 1 (alike) to 21 (black on white): the
// ratio of their relative luminances, each plus 0.05, as the web's
// accessibility guidelines define it (body text wants 4.5, large text 3).
double contrastRatio(const QColor& a, const QColor& b);

}  // namespace vorn::testing
