#pragma once

#include <QString>
#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/core/json_fwd.h"

// The detail page's pure rules: how it reads the video map, the detail
// record and the guest configuration, and when a position resumes or an
// episode counts as watched.
namespace vorn::detail_rules {

// jsonFirstPresent as a value: the first of `keys` in the map with a value
// other than null; nothing when the value is not a map or holds none of them.
std::optional<vorn::Json> firstPresent(const vorn::Json& map,
                                       std::initializer_list<const char*> keys);
// A value as text: a text as it is, a number in decimal (a real keeps its
// fraction, "1.0"), true/false, "" for null, JSON text for lists and maps.
QString textOf(const vorn::Json& value);
// The text as a whole number (decimal, optional sign); nothing otherwise.
std::optional<std::int64_t> wholeNumber(const QString& text);

// The page's video id, from the video map only: the first of the ten id keys
// whose value gives a non-empty text (a real gives its whole part, a text is
// trimmed); else the same keys under "data", untrimmed; else "".
QString videoIdOf(const vorn::Json& video);

// "source_code", else "code", as text; "" when the source is not a map.
QString sourceCodeFromSource(const vorn::Json& source);
// true, a non-zero integer and "1" disable a source; nothing else does.
bool isSourceDisabled(const vorn::Json& source);
// The remembered code: the code value's text when not empty; else the index
// value's text when it is not a whole number; else "".
QString stableSourceCode(const std::optional<vorn::Json>& sourceValue,
                         const std::optional<vorn::Json>& codeValue);
// The enabled source to start on: the first whose code equals the stable
// code; else the remembered server position within the enabled positions;
// else the remembered index when inside the list; else 0.
std::int64_t resolveSourceIndex(const vorn::Json& sources,
                                const std::vector<std::int64_t>& enabledIndices,
                                const QString& stableCode, std::int64_t rememberedIndex);

// A position resumes above 5000 ms and, with a duration, more than 10 s
// before its end.
bool positionResumes(std::int64_t positionMs, std::int64_t durationMs);
// An integer as it is, another number cut toward zero, text parsed; else 0.
std::int64_t parseHistoryPositionMs(const vorn::Json& value);
// "vodId", "vod_id", "videoId", "video_id", "id": the first non-blank, trimmed.
QString historyVideoId(const vorn::Json& entry);

// "<source>:<episode>".
QString watchedEpisodeKey(std::int64_t sourceIndex, std::int64_t episodeIndex);
// Up to 10 minutes: from max(5 s, a quarter) and 80 %; longer: from 3
// minutes, and 90 % or the last 90 s.
bool isWatchEligible(std::int64_t positionMs, std::int64_t durationMs);

// Guest configuration: a number setting is its text read as a whole number,
// else the default.
std::int64_t guestSetting(const vorn::Json& config, const char* key, std::int64_t fallback);
// Guest viewing is off only when "enabled" is the boolean false.
bool guestViewingEnabled(const vorn::Json& config);
// "tv_vip_only" is the boolean true.
bool tvVipOnly(const vorn::Json& config);
// Whole minutes between two times (negative when `now` is earlier).
std::int64_t wholeMinutesBetween(std::chrono::system_clock::time_point from,
                                 std::chrono::system_clock::time_point now);

}  // namespace vorn::detail_rules
