#include "app/services/danmaku/danmaku_settings_service.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>
#include <vector>

#include "app/services/preferences/desktop_preferences.h"
#include "app/services/preferences/shared_preferences.h"
#include "platform/core/errors.h"

namespace vorn {
namespace {

constexpr const char* kEnabled = "danmaku_enabled";
constexpr const char* kOpacity = "danmaku_opacity";
constexpr const char* kSpeed = "danmaku_speed";
constexpr const char* kFontSize = "danmaku_font_size";
constexpr const char* kDisplayArea = "danmaku_display_area";
constexpr const char* kDisplayLines = "danmaku_display_lines";
constexpr const char* kDisplayAreaRatio = "danmaku_display_area_ratio";
constexpr const char* kFullscreenLines = "danmaku_fullscreen_lines";
constexpr const char* kWindowLines = "danmaku_window_lines";
constexpr const char* kDisplayMode = "danmaku_display_mode";
constexpr const char* kColorMode = "danmaku_color_mode";
constexpr const char* kFixedColor = "danmaku_fixed_color";
constexpr const char* kStrokeMode = "danmaku_stroke_mode";

int clampedInt(std::int64_t value, int low, int high) {
  return int(std::clamp<std::int64_t>(value, low, high));
}

QString legacyDisplayArea(std::optional<std::int64_t> lines, std::optional<double> ratio) {
  if (lines) return QString::number(clampedInt(*lines, 1, 8)) + QStringLiteral("/8");
  const double eighths = std::round(std::clamp(ratio.value_or(0.5), 0.1, 1.0) * 8);
  return QString::number(int(std::clamp(eighths, 1.0, 8.0))) + QStringLiteral("/8");
}

QCoro::Task<void> writeAll(SharedPreferences store, DanmakuSettings value) {
  const int lines = value.displayLines();
  // All thirteen start before any is awaited.
  std::vector<QCoro::Task<bool>> writes;
  writes.reserve(13);
  writes.push_back(store.setBool(kEnabled, value.enabled));
  writes.push_back(store.setDouble(kOpacity, value.opacity));
  writes.push_back(store.setDouble(kSpeed, value.speed));
  writes.push_back(store.setDouble(kFontSize, value.fontSize));
  writes.push_back(store.setString(kDisplayArea, value.displayArea));
  writes.push_back(store.setInt(kDisplayLines, lines));
  writes.push_back(store.setDouble(kDisplayAreaRatio, lines / 8.0));
  writes.push_back(store.setInt(kFullscreenLines, value.fullscreenLines));
  writes.push_back(store.setInt(kWindowLines, value.windowLines));
  writes.push_back(store.setInt(kDisplayMode, int(value.displayMode)));
  writes.push_back(store.setString(kColorMode, value.colorMode));
  writes.push_back(store.setInt(kFixedColor, std::int64_t(value.fixedColor)));
  writes.push_back(store.setString(kStrokeMode, value.strokeMode));
  std::exception_ptr first;
  for (QCoro::Task<bool>& write : writes) {
    try {
      co_await write;
    } catch (...) {
      if (!first) first = std::current_exception();
    }
  }
  if (first) std::rethrow_exception(first);
}

}  // namespace

DanmakuSettingsService::DanmakuSettingsService(DesktopPreferences& preferences, QObject* parent)
    : QObject(parent), preferences_(preferences) {}

DanmakuSettings DanmakuSettingsService::read(const SharedPreferences& store) {
  // Every key is read, the legacy ones too, so a value of the wrong kind anywhere fails.
  const std::optional<bool> enabled = store.getBool(kEnabled);
  const std::optional<double> opacity = store.getDouble(kOpacity);
  const std::optional<double> speed = store.getDouble(kSpeed);
  const std::optional<double> fontSize = store.getDouble(kFontSize);
  const std::optional<QString> displayArea = store.getString(kDisplayArea);
  const std::optional<std::int64_t> displayLines = store.getInt(kDisplayLines);
  const std::optional<double> displayRatio = store.getDouble(kDisplayAreaRatio);
  const std::optional<std::int64_t> fullscreenLines = store.getInt(kFullscreenLines);
  const std::optional<std::int64_t> windowLines = store.getInt(kWindowLines);
  const std::optional<std::int64_t> displayMode = store.getInt(kDisplayMode);
  const std::optional<QString> colorMode = store.getString(kColorMode);
  const std::optional<std::int64_t> fixedColor = store.getInt(kFixedColor);
  const std::optional<QString> strokeMode = store.getString(kStrokeMode);

  DanmakuSettings value;
  value.enabled = enabled.value_or(true);
  value.opacity = std::clamp(opacity.value_or(0.9), 0.0, 1.0);
  value.speed = std::clamp(speed.value_or(1.0), 0.5, 2.0);
  value.fontSize = std::clamp(fontSize.value_or(18.0), 8.0, 30.0);
  value.displayArea = DanmakuSettings::normalizeDisplayArea(
      displayArea.value_or(legacyDisplayArea(displayLines, displayRatio)));
  value.fullscreenLines = clampedInt(fullscreenLines.value_or(23), 1, 23);
  value.windowLines = clampedInt(std::max<std::int64_t>(windowLines.value_or(0), 0), 0, 15);
  const std::int64_t mode = displayMode.value_or(0);
  value.displayMode = mode >= 0 && mode <= 3 ? DanmakuDisplayMode(mode) : DanmakuDisplayMode::all;
  value.colorMode = DanmakuSettings::normalizeColorMode(colorMode.value_or(QStringLiteral("real")));
  value.fixedColor = quint32(fixedColor.value_or(0xFFFFFFFF));
  value.strokeMode =
      DanmakuSettings::normalizeStrokeMode(strokeMode.value_or(QStringLiteral("stroke")));
  return value;
}

QCoro::Task<DanmakuSettings> DanmakuSettingsService::load() {
  if (loaded_) co_return DanmakuSettings(settings_);
  const platform::AliveToken alive = lifetime_.token();
  const SharedPreferences store = co_await SharedPreferences::getInstance(preferences_);
  if (!alive) throw platform::StateError("the window's danmaku settings are gone");
  // A load or save that ended meanwhile wins.
  if (loaded_) co_return DanmakuSettings(settings_);
  const DanmakuSettings value = read(store);
  loaded_ = true;
  publish(value);
  co_return DanmakuSettings(value);
}

QCoro::Task<void> DanmakuSettingsService::save(DanmakuSettings settings) {
  const DanmakuSettings value = settings.normalized();
  loaded_ = true;
  publish(value);
  SharedPreferences store = co_await SharedPreferences::getInstance(preferences_);
  QCoro::Task<void> writes = writeAll(std::move(store), value);
  co_await writes;
}

void DanmakuSettingsService::publish(const DanmakuSettings& settings) {
  settings_ = settings;
  emit settingsChanged(settings_);
}

}  // namespace vorn
