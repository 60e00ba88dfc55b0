#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>

namespace vorn {

// One danmaku's text drawn once into an image with its outline, so that each frame only copies
// it to its new place.
class DanmakuSprite {
 public:
  enum class Outline { none, stroke, shadow };

  // Room around the text for the outline.
  static constexpr int kMargin = 3;

  static Outline outlineOf(const QString& strokeMode);

  // The text on one line at `fontSize` (line height 1.2 times it) in `font`'s family and weight.
  static QImage render(const QString& text, QFont font, double fontSize, const QColor& colour,
                       Outline outline, double devicePixelRatio);
};

}  // namespace vorn
