#pragma once

#include <QString>
#include <chrono>

#include "app/services/playback/history_entries.h"
#include "platform/core/json_fwd.h"

namespace vorn::watch_history_items {

// Entries the service's history call gives per page.
inline constexpr std::size_t kPageSize = 100;

// The video id of an upload item, a server item or a local entry: the first
// of "vodId", "vod_id", "videoId", "video_id", "id" whose text form, trimmed,
// is not empty; "" when none.
QString videoIdOf(const vorn::Json& item);

// "movie"/"电影" 1, "tv"/"电视剧" 2, "variety"/"综艺" 3, "anime"/"动漫" 4
// (any case), anything else 0.
int typeCode(const QString& type);

// The item queued, persisted and sent for upload: {"vodId", "vodName",
// "thumbnailUrl", "vodType", "sourceIndex", "sourceCode", "episodeIndex",
// "lastWatchTime" (UTC ISO-8601), "progress", "duration" (whole seconds)}.
// The progress is at most the duration when that is known. The episode title
// is not uploaded.
vorn::Json uploadItem(const HistoryEntryFields& fields, std::chrono::system_clock::time_point now);

// A server history item as a local history entry; its position is at most
// its duration when that is known.
vorn::Json localEntry(const vorn::Json& serverItem);

}  // namespace vorn::watch_history_items
