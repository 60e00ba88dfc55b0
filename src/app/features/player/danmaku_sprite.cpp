#include "app/features/player/danmaku_sprite.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <vector>

namespace vorn {
namespace {

constexpr QRgb kShadow = 0xDD000000;

// A box blur of the given radius over a premultiplied image, once across and once down.
void boxBlur(QImage& image, int radius) {
  const int width = image.width();
  const int height = image.height();
  const int span = radius * 2 + 1;
  std::vector<QRgb> line(std::size_t(std::max(width, height)));
  auto pass = [&](int count, int length, auto pixelAt) {
    for (int i = 0; i < count; ++i) {
      for (int j = 0; j < length; ++j) line[std::size_t(j)] = *pixelAt(i, j);
      for (int j = 0; j < length; ++j) {
        int a = 0, r = 0, g = 0, b = 0;
        for (int k = -radius; k <= radius; ++k) {
          const int at = std::clamp(j + k, 0, length - 1);
          const QRgb pixel = (j + k < 0 || j + k >= length) ? 0 : line[std::size_t(at)];
          a += qAlpha(pixel);
          r += qRed(pixel);
          g += qGreen(pixel);
          b += qBlue(pixel);
        }
        *pixelAt(i, j) = qRgba(r / span, g / span, b / span, a / span);
      }
    }
  };
  pass(height, width, [&](int y, int x) { return reinterpret_cast<QRgb*>(image.scanLine(y)) + x; });
  pass(width, height, [&](int x, int y) { return reinterpret_cast<QRgb*>(image.scanLine(y)) + x; });
}

}  // namespace

DanmakuSprite::Outline DanmakuSprite::outlineOf(const QString& strokeMode) {
  if (strokeMode == u"stroke") return Outline::stroke;
  if (strokeMode == u"shadow") return Outline::shadow;
  return Outline::none;
}

QFont DanmakuSprite::fontFor(const DanmakuTypeface& typeface, double fontSize) {
  QFont font = typeface.font;
  const double scale = typeface.textScale > 0 ? typeface.textScale : 1.0;
  font.setPixelSize(std::max(1, int(std::lround(fontSize * scale))));
  return font;
}

double DanmakuSprite::textWidth(const QString& text, const QFont& font) {
  return QFontMetricsF(font).horizontalAdvance(text);
}

QSizeF DanmakuSprite::boxOf(double textWidth, const QFont& font) {
  const double line = kLineHeightFactor * font.pixelSize();
  return QSizeF(std::ceil(textWidth) + 2 * kMargin, std::ceil(line) + 2 * kMargin);
}

QImage DanmakuSprite::render(const QString& text, const QFont& font, double textWidth,
                             const QColor& colour, Outline outline, double devicePixelRatio) {
  const QFontMetricsF metrics(font);
  const double lineHeight = kLineHeightFactor * font.pixelSize();
  const QSize size = boxOf(textWidth, font).toSize();
  QImage image(size * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(devicePixelRatio);
  image.fill(Qt::transparent);
  const double baseline =
      kMargin + (lineHeight - (metrics.ascent() + metrics.descent())) / 2 + metrics.ascent();
  const QPointF origin(kMargin, baseline);

  if (outline == Outline::shadow) {
    QPainter shadow(&image);
    shadow.setFont(font);
    shadow.setPen(QColor::fromRgba(kShadow));
    shadow.drawText(origin, text);
    shadow.end();
    boxBlur(image, std::max(1, qRound(2 * devicePixelRatio)));
  }
  QPainter painter(&image);
  painter.setFont(font);
  if (outline == Outline::stroke) {
    painter.setPen(Qt::black);
    for (const QPointF offset : {QPointF(-1, 0), QPointF(1, 0), QPointF(0, -1), QPointF(0, 1)}) {
      painter.drawText(origin + offset, text);
    }
  }
  painter.setPen(colour);
  painter.drawText(origin, text);
  return image;
}

}  // namespace vorn
