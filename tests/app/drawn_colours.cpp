#include "app/drawn_colours.h"

#include <QHash>
#include <QImage>
#include <QWidget>
#include <algorithm>
#include <cmath>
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

QColor commonestPixel(const QImage& drawn) {
  QHash<QRgb, int> counts;
  QRgb commonest = 0;
  for (int y = 0; y < drawn.height(); ++y) {
    for (int x = 0; x < drawn.width(); ++x) {
      const QRgb pixel = drawn.pixel(x, y);
      if (++counts[pixel] > counts.value(commonest)) commonest = pixel;
    }
  }
  return QColor::fromRgba(commonest);
}

namespace {

double relativeLuminance(const QColor& colour) {
  const auto linear = [](double channel) {
    return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
         0.0722 * linear(colour.blueF());
}

}  // namespace

double contrastRatio(const QColor& a, const QColor& b) {
  const double first = relativeLuminance(a) + 0.05;
  const double second = relativeLuminance(b) + 0.05;
  return std::max(first, second) / std::min(first, second);
}

}  // namespace vorn::testing
