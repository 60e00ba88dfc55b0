#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QSizeF>
#include <QString>

namespace vorn {

// The window's text look that danmaku are drawn in: the family (with its fallbacks) and the
// weight of `font` (its size does not count), and the window's text scale, which multiplies the
// danmaku size.
struct DanmakuTypeface {
  QFont font;
  double textScale = 1.0;

  bool operator==(const DanmakuTypeface& other) const {
    return font == other.font && textScale == other.textScale;
  }
};

// One danmaku's text drawn once into an image with its outline, so that each frame only copies
// it to its new place. The layout measures and places comments with the same functions that
// size the image, so what is laid out is what is drawn.
class DanmakuSprite {
 public:
  enum class Outline { none, stroke, shadow };

  // Room around the text for the outline.
  static constexpr int kMargin = 3;
  // A line of danmaku text is this many times the drawn size high.
  static constexpr double kLineHeightFactor = 1.2;

  static Outline outlineOf(const QString& strokeMode);

  // The font a danmaku of `fontSize` is drawn in: the typeface's family and weight at the size
  // times the text scale, in whole pixels.
  static QFont fontFor(const DanmakuTypeface& typeface, double fontSize);
  // The width of the text on one line in `font`: what the layout moves and spaces.
  static double textWidth(const QString& text, const QFont& font);
  // The image's size (in logical pixels) for a text of that width: the line and the outline's
  // margin all round.
  static QSizeF boxOf(double textWidth, const QFont& font);

  // The text on one line in `font` (line height 1.2 times its size), `textWidth` wide as
  // measured by textWidth(), in an image of boxOf(textWidth, font).
  static QImage render(const QString& text, const QFont& font, double textWidth,
                       const QColor& colour, Outline outline, double devicePixelRatio);
};

}  // namespace vorn
