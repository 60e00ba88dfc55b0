#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

#include "platform/core/json.h"

namespace vorn {

// How the watch history page reads and words a history entry. Pure functions.
namespace history_screen {

// What an entry shows. A value is read from its first key unless that key is
// absent or null (an empty text counts as a value).
struct EntryView {
  QString title;    // "title", else "vodName", else "未知影片"
  QString episode;  // "episodeTitle", else "episode_title"
  QString poster;   // "poster", else "thumbnailUrl"
  QString source;   // "source"
  qint64 positionMs = 0;   // "positionMs", else "position_ms"
  qint64 durationMs = 0;   // "durationMs", else "duration_ms"
  qint64 watchedAtMs = 0;  // "watchedAt", else "watched_at"
};

EntryView readEntry(const Json& entry);

// The first of "videoId", "video_id", "vodId", "vod_id", "id" whose text
// form, trimmed, is not empty (that trimmed text); "" when none.
QString videoIdOf(const Json& entry);

// 65,000 ms → "1:05"; 3,725,000 ms → "1:02:05". Parts are truncated.
QString formatDuration(qint64 ms);

// "1:05 / 2:10 · 50%" with both above 0, "观看至 1:05" with only the
// position, else "". A position past the duration shows as the duration
// (100%).
QString progressText(qint64 positionMs, qint64 durationMs);
// The bar's fill (position ÷ duration, at most 1); nothing unless both are
// above 0.
std::optional<double> progressFraction(qint64 positionMs, qint64 durationMs);

// By whole 24-hour periods since the watched time (toward zero): 0 →
// "今天 HH:mm", 1 → "昨天 HH:mm", 7 or more → "M-D", else "N天前"; the
// clock and date in local time. "" for a time of 0 or less.
QString watchedLabel(qint64 watchedAtMs, const QDateTime& now);

// What a tap hands on: the entry with "title" and "poster" set to the shown
// values, everything else unchanged.
Json openedVideo(const Json& entry);

}  // namespace history_screen
}  // namespace vorn
