#include "app/utils/json_text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace vorn {

std::optional<QString> jsonTextForm(const vorn::Json& value) {
  if (value.is_null() || value.is_discarded()) return std::nullopt;
  if (value.is_string()) return QString::fromStdString(value.get<std::string>());
  return QString::fromStdString(value.dump());
}

qint64 jsonLenientInteger(const vorn::Json& value) {
  // Unsigned first: an unsigned value also counts as an integer.
  if (value.is_number_unsigned()) {
    const auto unsignedValue = value.get<std::uint64_t>();
    constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    return static_cast<std::int64_t>(std::min(unsignedValue, kMax));
  }
  if (value.is_number_integer()) return value.get<std::int64_t>();
  if (value.is_number_float()) {
    const double truncated = std::trunc(value.get<double>());
    constexpr double kLimit = 9.2233720368547758e18;
    if (truncated >= kLimit) return std::numeric_limits<std::int64_t>::max();
    if (truncated <= -kLimit) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(truncated);
  }
  bool parsed = false;
  const qint64 number = jsonTextForm(value).value_or(QString()).toLongLong(&parsed);
  return parsed ? number : 0;
}

const Json* jsonFirstPresent(const Json& map, std::initializer_list<const char*> keys,
                             JsonNull nulls) {
  if (!map.is_object()) return nullptr;
  for (const char* key : keys) {
    const auto found = map.find(key);
    if (found == map.end()) continue;
    if (nulls == JsonNull::present || !found->is_null()) return &*found;
  }
  return nullptr;
}

std::optional<QString> jsonFirstText(const Json& map, std::initializer_list<const char*> keys,
                                     JsonText pick) {
  if (!map.is_object()) return std::nullopt;
  for (const char* key : keys) {
    const auto found = map.find(key);
    if (found == map.end()) continue;
    const std::optional<QString> text = jsonTextForm(*found);
    if (!text) continue;
    if (pick == JsonText::nonEmpty) {
      if (!text->isEmpty()) return text;
      continue;
    }
    const QString trimmed = text->trimmed();
    if (trimmed.isEmpty()) continue;
    return pick == JsonText::trimmed ? trimmed : *text;
  }
  return std::nullopt;
}

qint64 jsonPickInteger(const vorn::Json& map, std::initializer_list<const char*> keys,
                       qint64 fallback) {
  if (!map.is_object()) return fallback;
  for (const char* key : keys) {
    const auto found = map.find(key);
    if (found == map.end()) continue;
    const vorn::Json& value = *found;
    if (value.is_number_float() && !std::isfinite(value.get<double>())) continue;
    if (value.is_number()) return jsonLenientInteger(value);
    bool parsed = false;
    const qint64 number = jsonTextForm(value).value_or(QString()).trimmed().toLongLong(&parsed);
    if (parsed) return number;
  }
  return fallback;
}

QString jsonPickText(const vorn::Json& map, std::initializer_list<const char*> keys,
                     const QString& fallback) {
  return jsonFirstText(map, keys, JsonText::nonBlank).value_or(fallback);
}

}  // namespace vorn
