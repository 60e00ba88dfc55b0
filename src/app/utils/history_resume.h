#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

#include "platform/core/json_fwd.h"

namespace vorn::history_resume {

inline constexpr qint64 kMinimumPositionMs = 5000;
inline constexpr double kFinishedShare = 0.95;

// An integer as it is, another number truncated, anything else as its text
// parsed as an integer; 0 when that fails.
qint64 historyInt(const vorn::Json* value);
// The first of the keys that is present and not null, read with historyInt.
qint64 intField(const vorn::Json& entry, const char* key, const char* alternative);
// Under an hour "m:ss" (725,000 ms gives 12:05), else "h:mm:ss" (1:02:05).
QString formatPosition(qint64 positionMs);
// The first entry of a history list (newest first) past 5000 ms that is not
// finished (a duration of at least 1 and 95 % or more watched); maps only.
std::optional<vorn::Json> firstResumableEntry(const vorn::Json& history);

// What the resume card shows of an entry.
QString titleOf(const vorn::Json& entry);
QString detailOf(const vorn::Json& entry);
QString posterOf(const vorn::Json& entry);

}  // namespace vorn::history_resume
