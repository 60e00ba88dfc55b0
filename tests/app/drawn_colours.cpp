#include "app/drawn_colours.h"

#include <QImage>
#include <QWidget>
#include <cstdlib>

namespace vorn::testing {

int colourGap(const QColor& a, const QColor& b) {
  return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
         std::abs(a.blue() - b.blue());
}

QColor mostDistinctPixel(const QImage& drawn, const QColor& ground) {
  QColor ink = ground;
  for (int y = 0; y < drawn.height(); ++y) {
    for (int x = 0; x < drawn.width(); ++x) {
      const QColor pixel = drawn.pixelColor(x, y);
      if (colourGap(pixel, ground) > colourGap(ink, ground)) ink = pixel;
    }
  }
  return ink;
}

QColor buttonFill(QWidget* button) {
  return button->grab().toImage().pixelColor(3, button->height() / 2);
}

}  // namespace vorn::testing
