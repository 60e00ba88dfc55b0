#include "app/services/preferences/desktop_font_settings.h"

#include <cmath>
#include <cstdint>

namespace vorn {

namespace {

const DesktopFontScaleInfo kScales[] = {
    {DesktopFontScale::standard, 1.0, QStringLiteral("标准"), QStringLiteral("适合大多数屏幕")},
    {DesktopFontScale::large, 1.1, QStringLiteral("较大"), QStringLiteral("文字放大 10%")},
    {DesktopFontScale::extraLarge, 1.2, QStringLiteral("大号"), QStringLiteral("文字放大 20%")},
};

const DesktopFontFamilyInfo kFamilies[] = {
    {DesktopFontFamily::system, QStringLiteral("system"), QStringLiteral("默认字体"), std::nullopt},
    {DesktopFontFamily::pingFang, QStringLiteral("ping_fang"), QStringLiteral("苹方 PingFang"),
     QStringLiteral("PingFang")},
    {DesktopFontFamily::sfPro, QStringLiteral("sf_pro"), QStringLiteral("SF Pro（中文回退苹方）"),
     QStringLiteral("SFPro")},
    {DesktopFontFamily::dongFang, QStringLiteral("dong_fang"), QStringLiteral("阿里妈妈东方大楷"),
     QStringLiteral("AlimamaDongFangDaKai")},
    {DesktopFontFamily::fangYuan, QStringLiteral("fang_yuan"), QStringLiteral("阿里妈妈方圆体"),
     QStringLiteral("AlimamaFangYuanTi")},
};

const DesktopFontWeightInfo kWeights[] = {
    {DesktopFontWeight::regular, 400, QStringLiteral("标准")},
    {DesktopFontWeight::medium, 500, QStringLiteral("稍粗")},
    {DesktopFontWeight::bold, 700, QStringLiteral("加粗")},
};

}  // namespace

std::span<const DesktopFontScaleInfo> desktopFontScales() { return kScales; }
std::span<const DesktopFontFamilyInfo> desktopFontFamilies() { return kFamilies; }
std::span<const DesktopFontWeightInfo> desktopFontWeights() { return kWeights; }

const DesktopFontScaleInfo& infoOf(DesktopFontScale scale) {
  return kScales[static_cast<int>(scale)];
}
const DesktopFontFamilyInfo& infoOf(DesktopFontFamily family) {
  return kFamilies[static_cast<int>(family)];
}
const DesktopFontWeightInfo& infoOf(DesktopFontWeight weight) {
  return kWeights[static_cast<int>(weight)];
}

DesktopFontScale fontScaleFromFactor(std::optional<double> factor) {
  if (!factor || !std::isfinite(*factor)) return DesktopFontScale::standard;
  DesktopFontScale nearest = DesktopFontScale::standard;
  double nearestDistance = std::abs(*factor - kScales[0].factor);
  for (const DesktopFontScaleInfo& info : kScales) {
    const double distance = std::abs(*factor - info.factor);
    if (distance < nearestDistance) {
      nearest = info.scale;
      nearestDistance = distance;
    }
  }
  return nearest;
}

DesktopFontFamily fontFamilyFromId(const std::optional<QString>& storedId) {
  if (!storedId) return DesktopFontFamily::system;
  for (const DesktopFontFamilyInfo& info : kFamilies) {
    if (info.storedId == *storedId) return info.family;
  }
  return DesktopFontFamily::system;
}

DesktopFontWeight fontWeightFromValue(std::optional<std::int64_t> value) {
  if (!value) return DesktopFontWeight::regular;
  for (const DesktopFontWeightInfo& info : kWeights) {
    if (info.value == *value) return info.weight;
  }
  return DesktopFontWeight::regular;
}

}  // namespace vorn
