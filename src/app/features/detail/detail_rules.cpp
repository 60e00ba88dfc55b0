#include "app/features/detail/detail_rules.h"

#include <cmath>

#include "app/features/player/resume_position.h"
#include "app/services/playback/history_entries.h"
#include "app/utils/json_text.h"
#include "platform/core/json.h"

namespace vorn::detail_rules {

namespace {

constexpr const char* kVideoIdKeys[] = {"vod_id", "id",       "vodId",   "videoId",
                                        "video_id", "vid",    "vodID",   "movie_id",
                                        "item_id",  "content_id"};

QString fromUtf8(const std::string& text) { return QString::fromStdString(text); }

// The id text of a top-level value: a real gives its whole part.
QString idTextOf(const Json& value) {
  if (value.is_number_float()) {
    const double whole = std::trunc(value.get<double>());
    if (std::isfinite(whole)) return QString::number(static_cast<qint64>(whole));
  }
  return textOf(value).trimmed();
}

}  // namespace

std::optional<Json> firstPresent(const Json& map, std::initializer_list<const char*> keys) {
  if (const Json* value = jsonFirstPresent(map, keys)) return *value;
  return std::nullopt;
}

QString textOf(const Json& value) {
  if (value.is_string()) return fromUtf8(value.get<std::string>());
  if (value.is_null()) return {};
  return fromUtf8(value.dump());
}

std::optional<std::int64_t> wholeNumber(const QString& text) {
  bool ok = false;
  const qint64 number = text.toLongLong(&ok);
  if (!ok) return std::nullopt;
  return number;
}

QString videoIdOf(const Json& video) {
  if (!video.is_object()) return {};
  for (const char* key : kVideoIdKeys) {
    const auto found = video.find(key);
    if (found == video.end() || found->is_null()) continue;
    const QString id = idTextOf(*found);
    if (!id.isEmpty()) return id;
  }
  const auto data = video.find("data");
  if (data == video.end() || !data->is_object()) return {};
  for (const char* key : kVideoIdKeys) {
    const auto found = data->find(key);
    if (found == data->end() || found->is_null()) continue;
    const QString text = textOf(*found);
    if (!text.trimmed().isEmpty()) return text;
  }
  return {};
}

QString sourceCodeFromSource(const Json& source) {
  const auto code = firstPresent(source, {"source_code", "code"});
  return code ? textOf(*code) : QString();
}

bool isSourceDisabled(const Json& source) {
  const auto value = firstPresent(source, {"is_disabled"});
  if (!value) return false;
  if (value->is_boolean()) return value->get<bool>();
  if (value->is_number_integer()) return value->get<std::int64_t>() != 0;
  if (value->is_number_unsigned()) return value->get<std::uint64_t>() != 0;
  if (value->is_string()) return value->get<std::string>() == "1";
  return false;
}

QString stableSourceCode(const std::optional<Json>& sourceValue,
                         const std::optional<Json>& codeValue) {
  const QString code = codeValue ? textOf(*codeValue) : QString();
  if (!code.isEmpty()) return code;
  if (!sourceValue) return {};
  const QString index = textOf(*sourceValue);
  return wholeNumber(index) ? QString() : index;
}

std::int64_t resolveSourceIndex(const Json& sources, const std::vector<std::int64_t>& enabledIndices,
                                const QString& stableCode, std::int64_t rememberedIndex) {
  const auto count = static_cast<std::int64_t>(sources.is_array() ? sources.size() : 0);
  if (!stableCode.isEmpty()) {
    for (std::int64_t index = 0; index < count; ++index) {
      if (sourceCodeFromSource(sources[index]) == stableCode) return index;
    }
  }
  for (std::size_t position = 0; position < enabledIndices.size(); ++position) {
    if (enabledIndices[position] == rememberedIndex) return static_cast<std::int64_t>(position);
  }
  return rememberedIndex >= 0 && rememberedIndex < count ? rememberedIndex : 0;
}

bool positionResumes(std::int64_t positionMs, std::int64_t durationMs) {
  return positionMs > 5000 && !positionNearEnd(positionMs, durationMs);
}

std::int64_t parseHistoryPositionMs(const Json& value) {
  return history_entries::readInteger(value);
}

QString historyVideoId(const Json& entry) {
  return jsonFirstText(entry, {"vodId", "vod_id", "videoId", "video_id", "id"}, JsonText::trimmed)
      .value_or(QString());
}

QString watchedEpisodeKey(std::int64_t sourceIndex, std::int64_t episodeIndex) {
  return QString::number(sourceIndex) + u':' + QString::number(episodeIndex);
}

bool isWatchEligible(std::int64_t positionMs, std::int64_t durationMs) {
  if (positionMs <= 0 || durationMs <= 0) return false;
  const bool shortVideo = durationMs <= 600000;
  const std::int64_t minimum =
      shortVideo ? std::max<std::int64_t>(5000, std::llround(double(durationMs) * 0.25)) : 180000;
  if (positionMs < minimum) return false;
  const double ratio = double(positionMs) / double(durationMs);
  if (shortVideo) return ratio >= 0.8;
  return ratio >= 0.9 || durationMs - positionMs <= 90000;
}

std::int64_t guestSetting(const Json& config, const char* key, std::int64_t fallback) {
  const auto value = firstPresent(config, {key});
  if (!value) return fallback;
  return wholeNumber(textOf(*value)).value_or(fallback);
}

bool guestViewingEnabled(const Json& config) {
  const auto value = firstPresent(config, {"enabled"});
  return !(value && value->is_boolean() && !value->get<bool>());
}

bool tvVipOnly(const Json& config) {
  const auto value = firstPresent(config, {"tv_vip_only"});
  return value && value->is_boolean() && value->get<bool>();
}

std::int64_t wholeMinutesBetween(std::chrono::system_clock::time_point from,
                                 std::chrono::system_clock::time_point now) {
  return std::chrono::duration_cast<std::chrono::minutes>(now - from).count();
}

}  // namespace vorn::detail_rules
