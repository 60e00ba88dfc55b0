#include "app/theme/hct.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace vorn {

namespace {

using Vector = std::array<double, 3>;

constexpr Vector kWhitePointD65{95.047, 100.0, 108.883};

double degreesToRadians(double degrees) { return degrees * std::numbers::pi / 180.0; }

double sanitizeDegrees(double degrees) {
  degrees = std::fmod(degrees, 360.0);
  return degrees < 0 ? degrees + 360.0 : degrees;
}

double signum(double value) { return value < 0 ? -1.0 : (value > 0 ? 1.0 : 0.0); }

// sRGB channel (0..255) to linear light (0..100), and back.
double linearized(int channel) {
  const double normalized = channel / 255.0;
  if (normalized <= 0.040449936) return normalized / 12.92 * 100.0;
  return std::pow((normalized + 0.055) / 1.055, 2.4) * 100.0;
}

int delinearized(double linear) {
  const double normalized = linear / 100.0;
  const double encoded = normalized <= 0.0031308
                             ? normalized * 12.92
                             : 1.055 * std::pow(normalized, 1.0 / 2.4) - 0.055;
  return std::clamp(static_cast<int>(std::lround(encoded * 255.0)), 0, 255);
}

Vector xyzFromArgb(QRgb argb) {
  const double r = linearized(qRed(argb));
  const double g = linearized(qGreen(argb));
  const double b = linearized(qBlue(argb));
  return {0.41233895 * r + 0.35762064 * g + 0.18051042 * b,
          0.2126 * r + 0.7152 * g + 0.0722 * b,
          0.01932141 * r + 0.11916382 * g + 0.95034478 * b};
}

Vector linearRgbFromXyz(const Vector& xyz) {
  const auto [x, y, z] = xyz;
  return {3.2413774792388685 * x - 1.5376652402851851 * y - 0.49885366846268053 * z,
          -0.9691452513005321 * x + 1.8758853451067872 * y + 0.04156585616912061 * z,
          0.05562093689691305 * x - 0.20395524564742123 * y + 1.0571799111220335 * z};
}

QRgb argbFromLinearRgb(const Vector& linear) {
  return qRgb(delinearized(linear[0]), delinearized(linear[1]), delinearized(linear[2]));
}

double labF(double t) {
  constexpr double kEpsilon = 216.0 / 24389.0;
  constexpr double kKappa = 24389.0 / 27.0;
  return t > kEpsilon ? std::cbrt(t) : (kKappa * t + 16.0) / 116.0;
}

double labInvF(double ft) {
  constexpr double kEpsilon = 216.0 / 24389.0;
  constexpr double kKappa = 24389.0 / 27.0;
  const double cube = ft * ft * ft;
  return cube > kEpsilon ? cube : (116.0 * ft - 16.0) / kKappa;
}

double yFromLstar(double lstar) { return 100.0 * labInvF((lstar + 16.0) / 116.0); }

double lstarFromY(double y) { return 116.0 * labF(y / 100.0) - 16.0; }

// CAM16's standard viewing conditions: D65 white, an adapting luminance of
// 200/pi x Y(L*=50)/100, a mid-grey background and an average surround.
struct ViewingConditions {
  double n, aw, nbb, ncb, c, nc, fl, fLRoot, z;
  Vector rgbD;

  static const ViewingConditions& standard() {
    static const ViewingConditions conditions = make();
    return conditions;
  }

 private:
  static ViewingConditions make() {
    const Vector& white = kWhitePointD65;
    const double adaptingLuminance = (200.0 / std::numbers::pi) * yFromLstar(50.0) / 100.0;
    const double backgroundLstar = 50.0;
    const double surround = 2.0;
    const double rW = white[0] * 0.401288 + white[1] * 0.650173 + white[2] * -0.051461;
    const double gW = white[0] * -0.250268 + white[1] * 1.204414 + white[2] * 0.045854;
    const double bW = white[0] * -0.002079 + white[1] * 0.048952 + white[2] * 0.953127;
    const double f = 0.8 + surround / 10.0;
    const double c = f >= 0.9 ? std::lerp(0.59, 0.69, (f - 0.9) * 10.0)
                              : std::lerp(0.525, 0.59, (f - 0.8) * 10.0);
    const double d = std::clamp(
        f * (1.0 - (1.0 / 3.6) * std::exp((-adaptingLuminance - 42.0) / 92.0)), 0.0, 1.0);
    const Vector rgbD{d * (100.0 / rW) + 1.0 - d, d * (100.0 / gW) + 1.0 - d,
                      d * (100.0 / bW) + 1.0 - d};
    const double k = 1.0 / (5.0 * adaptingLuminance + 1.0);
    const double k4 = k * k * k * k;
    const double k4F = 1.0 - k4;
    const double fl =
        k4 * adaptingLuminance + 0.1 * k4F * k4F * std::cbrt(5.0 * adaptingLuminance);
    const double n = yFromLstar(backgroundLstar) / white[1];
    const double z = 1.48 + std::sqrt(n);
    const double nbb = 0.725 / std::pow(n, 0.2);
    auto adapted = [fl](double value) {
      const double factor = std::pow(fl * value / 100.0, 0.42);
      return 400.0 * factor / (factor + 27.13);
    };
    const double rA = adapted(rgbD[0] * rW);
    const double gA = adapted(rgbD[1] * gW);
    const double bA = adapted(rgbD[2] * bW);
    const double aw = (2.0 * rA + gA + 0.05 * bA) * nbb;
    return ViewingConditions{n, aw, nbb, nbb, c, f, fl, std::pow(fl, 0.25), z, rgbD};
  }
};

struct Cam16 {
  double hue = 0;
  double chroma = 0;
  double j = 0;
};

Cam16 cam16FromXyz(const Vector& xyz) {
  const auto& vc = ViewingConditions::standard();
  const auto [x, y, z] = xyz;
  const Vector cone{0.401288 * x + 0.650173 * y - 0.051461 * z,
                    -0.250268 * x + 1.204414 * y + 0.045854 * z,
                    -0.002079 * x + 0.048952 * y + 0.953127 * z};
  Vector adapted{};
  for (int i = 0; i < 3; ++i) {
    const double discounted = vc.rgbD[i] * cone[i];
    const double factor = std::pow(vc.fl * std::abs(discounted) / 100.0, 0.42);
    adapted[i] = signum(discounted) * 400.0 * factor / (factor + 27.13);
  }
  const auto [rA, gA, bA] = adapted;
  const double a = (11.0 * rA - 12.0 * gA + bA) / 11.0;
  const double b = (rA + gA - 2.0 * bA) / 9.0;
  const double u = (20.0 * rA + 20.0 * gA + 21.0 * bA) / 20.0;
  const double p2 = (40.0 * rA + 20.0 * gA + bA) / 20.0;
  const double hue = sanitizeDegrees(std::atan2(b, a) * 180.0 / std::numbers::pi);
  const double ac = p2 * vc.nbb;
  const double j = 100.0 * std::pow(ac / vc.aw, vc.c * vc.z);
  const double huePrime = hue < 20.14 ? hue + 360.0 : hue;
  const double eHue = 0.25 * (std::cos(degreesToRadians(huePrime) + 2.0) + 3.8);
  const double p1 = 50000.0 / 13.0 * eHue * vc.nc * vc.ncb;
  const double t = p1 * std::hypot(a, b) / (u + 0.305);
  const double alpha = std::pow(1.64 - std::pow(0.29, vc.n), 0.73) * std::pow(t, 0.9);
  return Cam16{hue, alpha * std::sqrt(j / 100.0), j};
}

Vector xyzFromCam16(double j, double chroma, double hue) {
  const auto& vc = ViewingConditions::standard();
  const double alpha = (chroma == 0.0 || j == 0.0) ? 0.0 : chroma / std::sqrt(j / 100.0);
  const double t = std::pow(alpha / std::pow(1.64 - std::pow(0.29, vc.n), 0.73), 1.0 / 0.9);
  const double hueRadians = degreesToRadians(hue);
  const double eHue = 0.25 * (std::cos(hueRadians + 2.0) + 3.8);
  const double ac = vc.aw * std::pow(j / 100.0, 1.0 / vc.c / vc.z);
  const double p1 = eHue * (50000.0 / 13.0) * vc.nc * vc.ncb;
  const double p2 = ac / vc.nbb;
  const double hueSin = std::sin(hueRadians);
  const double hueCos = std::cos(hueRadians);
  const double gamma =
      23.0 * (p2 + 0.305) * t / (23.0 * p1 + 11.0 * t * hueCos + 108.0 * t * hueSin);
  const double a = gamma * hueCos;
  const double b = gamma * hueSin;
  const Vector adapted{(460.0 * p2 + 451.0 * a + 288.0 * b) / 1403.0,
                       (460.0 * p2 - 891.0 * a - 261.0 * b) / 1403.0,
                       (460.0 * p2 - 220.0 * a - 6300.0 * b) / 1403.0};
  Vector cone{};
  for (int i = 0; i < 3; ++i) {
    const double base =
        std::max(0.0, 27.13 * std::abs(adapted[i]) / (400.0 - std::abs(adapted[i])));
    cone[i] = signum(adapted[i]) * (100.0 / vc.fl) * std::pow(base, 1.0 / 0.42) / vc.rgbD[i];
  }
  const auto [rF, gF, bF] = cone;
  return {1.86206786 * rF - 1.01125463 * gF + 0.14918677 * bF,
          0.38752654 * rF + 0.62144744 * gF - 0.00897398 * bF,
          -0.01584150 * rF - 0.03412294 * gF + 1.04996444 * bF};
}

// The linear sRGB colour of that hue and chroma whose Y is the target:
// Y grows with J at a fixed hue and chroma, so J is found by bisection.
Vector linearRgbAt(double hue, double chroma, double targetY) {
  double low = 0.0;
  double high = 100.0;
  for (int step = 0; step < 60; ++step) {
    const double middle = (low + high) / 2.0;
    if (xyzFromCam16(middle, chroma, hue)[1] < targetY) {
      low = middle;
    } else {
      high = middle;
    }
  }
  return linearRgbFromXyz(xyzFromCam16((low + high) / 2.0, chroma, hue));
}

bool inGamut(const Vector& linear) {
  constexpr double kTolerance = 1e-4;
  return std::all_of(linear.begin(), linear.end(), [](double channel) {
    return channel >= -kTolerance && channel <= 100.0 + kTolerance;
  });
}

}  // namespace

double lstarFromArgb(QRgb argb) { return lstarFromY(xyzFromArgb(argb)[1]); }

QRgb argbFromLstar(double lstar) {
  const int channel = delinearized(yFromLstar(lstar));
  return qRgb(channel, channel, channel);
}

Hct hctFromArgb(QRgb argb) {
  const Vector xyz = xyzFromArgb(argb);
  const Cam16 cam = cam16FromXyz(xyz);
  return Hct{cam.hue, cam.chroma, lstarFromY(xyz[1])};
}

QRgb argbFromHct(double hue, double chroma, double tone) {
  if (chroma < 1e-4 || tone < 1e-4 || tone > 100.0 - 1e-4) return argbFromLstar(tone);
  hue = sanitizeDegrees(hue);
  const double targetY = yFromLstar(tone);
  Vector best = linearRgbAt(hue, chroma, targetY);
  if (inGamut(best)) return argbFromLinearRgb(best);
  // The most colourful colour of this hue and tone inside sRGB.
  double low = 0.0;
  double high = chroma;
  best = linearRgbAt(hue, 0.0, targetY);
  for (int step = 0; step < 40; ++step) {
    const double middle = (low + high) / 2.0;
    const Vector candidate = linearRgbAt(hue, middle, targetY);
    if (inGamut(candidate)) {
      low = middle;
      best = candidate;
    } else {
      high = middle;
    }
  }
  return argbFromLinearRgb(best);
}

}  // namespace vorn
