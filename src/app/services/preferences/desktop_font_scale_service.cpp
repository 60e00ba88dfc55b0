#include "app/services/preferences/desktop_font_scale_service.h"

#include <string>

#include "app/services/preferences/desktop_preferences.h"
#include "app/services/preferences/shared_preferences.h"
#include "platform/core/errors.h"

namespace vorn {

namespace {
constexpr const char* kScaleKey = "desktop_font_scale";
constexpr const char* kFamilyKey = "desktop_font_family";
constexpr const char* kWeightKey = "desktop_font_weight";

void requireTypographyAlive(const platform::AliveToken& alive) {
  platform::requireAlive(alive, "the window's typography service is gone");
}
}  // namespace

DesktopFontScaleService::DesktopFontScaleService(DesktopPreferences& preferences, QObject* parent)
    : QObject(parent), preferences_(preferences) {}

QCoro::Task<DesktopFontScale> DesktopFontScaleService::load() {
  const platform::AliveToken alive = lifetime_.token();
  const SharedPreferences store = co_await SharedPreferences::getInstance(preferences_);
  requireTypographyAlive(alive);
  setValue(fontScaleFromFactor(store.getDouble(kScaleKey)));
  setFamily(fontFamilyFromId(store.getString(kFamilyKey)));
  setWeight(fontWeightFromValue(store.getInt(kWeightKey)));
  bumpTypographyVersion();
  co_return value_;
}

QCoro::Task<void> DesktopFontScaleService::saveSettings(DesktopFontScale scale,
                                                        DesktopFontFamily family,
                                                        DesktopFontWeight weight) {
  const platform::AliveToken alive = lifetime_.token();
  SharedPreferences store = co_await SharedPreferences::getInstance(preferences_);
  requireTypographyAlive(alive);
  co_await store.setDouble(kScaleKey, infoOf(scale).factor);
  requireTypographyAlive(alive);
  const QString familyId = infoOf(family).storedId;
  co_await store.setString(kFamilyKey, familyId);
  requireTypographyAlive(alive);
  co_await store.setInt(kWeightKey, infoOf(weight).value);
  requireTypographyAlive(alive);
  setValue(scale);
  setFamily(family);
  setWeight(weight);
  bumpTypographyVersion();
  emit settingsSaved();
}

void DesktopFontScaleService::setValue(DesktopFontScale value) {
  if (value_ == value) return;
  value_ = value;
  emit valueChanged(value_);
}

void DesktopFontScaleService::setFamily(DesktopFontFamily family) {
  if (family_ == family) return;
  family_ = family;
  emit familyChanged(family_);
}

void DesktopFontScaleService::setWeight(DesktopFontWeight weight) {
  if (weight_ == weight) return;
  weight_ = weight;
  emit weightChanged(weight_);
}

void DesktopFontScaleService::bumpTypographyVersion() {
  ++typographyVersion_;
  emit typographyVersionChanged(typographyVersion_);
}

}  // namespace vorn
