#include "app/services/danmaku/danmaku_settings_service.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/services/preferences/desktop_preferences.h"
#include "app/services/preferences/main_preference_store.h"
#include "app/services/preferences/shared_preferences.h"
#include "platform/core/errors.h"
#include "platform/core/json.h"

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

// The 13 stored keys of a value, in the order they are written.
std::vector<std::pair<std::string, vorn::Json>> danmakuStoredValues(const DanmakuSettings& value) {
  const int lines = value.displayLines();
  return {
      {kEnabled, vorn::Json(value.enabled)},
      {kOpacity, vorn::Json(value.opacity)},
      {kSpeed, vorn::Json(value.speed)},
      {kFontSize, vorn::Json(value.fontSize)},
      {kDisplayArea, vorn::Json(value.displayArea.toStdString())},
      {kDisplayLines, vorn::Json(std::int64_t(lines))},
      {kDisplayAreaRatio, vorn::Json(lines / 8.0)},
      {kFullscreenLines, vorn::Json(std::int64_t(value.fullscreenLines))},
      {kWindowLines, vorn::Json(std::int64_t(value.windowLines))},
      {kDisplayMode, vorn::Json(std::int64_t(value.displayMode))},
      {kColorMode, vorn::Json(value.colorMode.toStdString())},
      {kFixedColor, vorn::Json(std::int64_t(value.fixedColor))},
      {kStrokeMode, vorn::Json(value.strokeMode.toStdString())},
  };
}

QCoro::Task<void> danmakuStoreChanged(std::exception_ptr failure) {
  if (failure) std::rethrow_exception(failure);
  co_return;
}

// The main window changes all keys in one step of its write queue, so they reach the file in
// one write. A key the store refuses does not stop the others; the first refusal is raised.
QCoro::Task<void> writeAllAtOnce(DesktopPreferences& preferences,
                                 std::vector<std::pair<std::string, vorn::Json>> values) {
  std::function<QCoro::Task<void>(MainPreferenceStore&)> action =
      [values = std::move(values)](MainPreferenceStore& store) {
        std::exception_ptr first;
        for (const auto& [key, value] : values) {
          try {
            store.set(key, value);
          } catch (...) {
            if (!first) first = std::current_exception();
          }
        }
        return danmakuStoreChanged(first);
      };
  QCoro::Task<void> update = preferences.update<void>(std::move(action));
  co_await std::move(update);
}

// The player window relays each key on its own: all start before any is awaited, and the first
// failure is raised once all have settled.
QCoro::Task<void> relayAll(DesktopPreferences& preferences,
                           std::vector<std::pair<std::string, vorn::Json>> values) {
  std::vector<QCoro::Task<bool>> writes;
  writes.reserve(values.size());
  for (auto& [key, value] : values) writes.push_back(preferences.set(key, std::move(value)));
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
  platform::requireAlive(alive, "the window's danmaku settings are gone");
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
  std::vector<std::pair<std::string, vorn::Json>> values = danmakuStoredValues(value);
  QCoro::Task<void> writes = preferences_.playerWindowMode()
                                 ? relayAll(preferences_, std::move(values))
                                 : writeAllAtOnce(preferences_, std::move(values));
  co_await std::move(writes);
}

void DanmakuSettingsService::publish(const DanmakuSettings& settings) {
  settings_ = settings;
  emit settingsChanged(settings_);
}

}  // namespace vorn
