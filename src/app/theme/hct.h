#pragma once

#include <QRgb>

namespace vorn {

// A colour in the hue-chroma-tone space: hue and chroma of the CAM16 colour
// appearance model under the standard viewing conditions, tone the L* of
// CIELAB. Tone orders colours by lightness the way the eye does, so two
// colours of one hue with tones 40 and 90 always contrast alike.
struct Hct {
  double hue = 0;     // degrees, 0 <= hue < 360
  double chroma = 0;  // 0 for greys
  double tone = 0;    // 0 black .. 100 white
};

Hct hctFromArgb(QRgb argb);

// The sRGB colour of that hue and tone with the chroma nearest to the one
// asked for: when the full chroma lies outside sRGB at that tone, the most
// colourful colour of that hue and tone that sRGB holds.
QRgb argbFromHct(double hue, double chroma, double tone);

// L* of CIELAB for an sRGB colour, and the grey of an L*.
double lstarFromArgb(QRgb argb);
QRgb argbFromLstar(double lstar);

}  // namespace vorn
