#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <span>

namespace vorn {

// The text size of a window, in this order.
enum class DesktopFontScale { standard, large, extraLarge };
// The font family of a window's text, in this order.
enum class DesktopFontFamily { system, pingFang, sfPro, dongFang, fangYuan };
// The weight shift of a window's text, in this order.
enum class DesktopFontWeight { regular, medium, bold };

struct DesktopFontScaleInfo {
  DesktopFontScale scale;
  double factor;  // the text scale of the whole window
  QString label;
  QString description;
};

struct DesktopFontFamilyInfo {
  DesktopFontFamily family;
  QString storedId;
  QString label;
  std::optional<QString> fontFamily;  // nothing: the platform's default font
};

struct DesktopFontWeightInfo {
  DesktopFontWeight weight;
  int value;  // on the usual 100 to 900 scale
  QString label;
};

// Every member with its details, in member order.
std::span<const DesktopFontScaleInfo> desktopFontScales();
std::span<const DesktopFontFamilyInfo> desktopFontFamilies();
std::span<const DesktopFontWeightInfo> desktopFontWeights();

const DesktopFontScaleInfo& infoOf(DesktopFontScale scale);
const DesktopFontFamilyInfo& infoOf(DesktopFontFamily family);
const DesktopFontWeightInfo& infoOf(DesktopFontWeight weight);

// The scale whose factor is nearest to the stored one; a tie keeps the
// earlier member; nothing stored gives standard.
DesktopFontScale fontScaleFromFactor(std::optional<double> factor);
// The family whose stored id is exactly the text; otherwise system.
DesktopFontFamily fontFamilyFromId(const std::optional<QString>& storedId);
// The weight of exactly that value; otherwise regular.
DesktopFontWeight fontWeightFromValue(std::optional<std::int64_t> value);

}  // namespace vorn
