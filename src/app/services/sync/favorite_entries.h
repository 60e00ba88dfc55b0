#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "platform/core/json_fwd.h"

namespace vorn {

// Favourites as stored: a JSON list of entries, removed favourites kept as
// tombstones so that a removal on one device and an addition on another are
// ordered by their times. Pure functions.
namespace favorite_entries {

// Entries the service's favourites call gives per page, and the most pages read.
inline constexpr std::size_t kPageSize = 500;
inline constexpr int kMaxPages = 20;

// "id", else "vod_id", in text form; "" when none.
QString idOf(const vorn::Json& entry);
// The delete time ("deleteOpAt", else "deletedAt") when it is later than
// the add time ("favoriteOpAt", else "dateAdded"), else the add time; in ms
// since 1970. A missing or unreadable time is 0; a time without a zone is
// local time.
qint64 operationTimeMs(const vorn::Json& entry);
// A readable delete time, and no readable add time later than it.
bool isTombstone(const vorn::Json& entry);

// Per id the entry of the latest operation (local entries first, then the
// server's; an equal time goes to a tombstone), latest first. Entries
// without an id are left out; tombstones stay.
std::vector<vorn::Json> merged(const std::vector<vorn::Json>& local,
                               const std::vector<vorn::Json>& server);

// The entry this device makes when a favourite is added at `time` (UTC ISO-8601).
vorn::Json added(const QString& videoId, const QString& title, const QString& cover,
                 const QString& typeName, const QString& time);
// The tombstone this device makes when a favourite is removed at `time`.
vorn::Json tombstone(const QString& videoId, const QString& time);

}  // namespace favorite_entries

// Watch statistics: total seconds watched and the videos watched.
struct WatchStatistics {
  qint64 totalSeconds = 0;
  QStringList uniqueVideoIds;

  bool operator==(const WatchStatistics&) const = default;

  // From the service's or the stored form: the first of "totalWatchSeconds",
  // "total_watch_seconds", "totalSeconds", "total_seconds" as an integer; the
  // first of "uniqueVideoIds", "unique_video_ids" (none: empty), each in text
  // form, empty and repeated ids left out. Fails with FormatError when the
  // ids are not a list.
  static WatchStatistics normalized(const vorn::Json& value);
  // The larger total (the server's on a tie); the stored ids followed by the
  // server's new ones.
  static WatchStatistics merged(const WatchStatistics& stored, const WatchStatistics& server);
  // {"total_seconds", "unique_video_ids"}: the stored form.
  vorn::Json toJson() const;
};

}  // namespace vorn
