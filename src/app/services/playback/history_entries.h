#pragma once

#include <QSet>
#include <QString>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/json_fwd.h"

namespace vorn {

// What an addition to the watch history carries; absent values are none.
struct HistoryEntryFields {
  QString videoId;
  QString title;
  std::optional<QString> poster;
  std::optional<QString> type;
  std::optional<QString> episodeTitle;
  std::optional<QString> sourceCode;
  std::optional<qint64> sourceIndex;
  std::optional<qint64> episodeIndex;
  std::optional<qint64> positionMs;
  std::optional<qint64> durationMs;

  bool operator==(const HistoryEntryFields&) const = default;
};

// The local watch history as stored: a JSON array of entries, newest first,
// at most one per video. An entry is {"videoId", "title", "poster", "type",
// "episodeTitle", "sourceIndex", "sourceCode", "episodeIndex", "positionMs",
// "durationMs", "watchedAt"}. Pure functions; the service does the storing.
namespace history_entries {

inline constexpr std::size_t kMaxEntries = 100;

// Stored numbers: an integer as it is, another number truncated toward zero,
// anything else read as decimal text; 0 when absent or unreadable.
qint64 readInteger(const vorn::Json& value);
// The member in text form (a text as it is, a number in decimal); "" when
// absent or null.
QString memberText(const vorn::Json& entry, const char* key);
// The stored text as a list: nothing when it is not a JSON array.
std::optional<vorn::Json> decodeList(const QString& text);
// The map elements of a list, in order; other elements are left out.
std::vector<vorn::Json> objectElements(const vorn::Json& list);
// Greatest "watchedAt" (integer rule) first; equal values keep their order.
void sortNewestFirst(std::vector<vorn::Json>& entries);
// The text the merge compares: the entry's JSON with its members in stored order.
std::string entryText(const vorn::Json& entry);

// The list after an addition: the new entry first, every earlier entry of
// the video gone, at most kMaxEntries. At the same source and episode a
// position or duration of 0 or less keeps the earlier one; an absent source
// code keeps the earlier entry's. The position is at most the duration when
// that is above 0.
std::vector<vorn::Json> withAddedEntry(std::vector<vorn::Json> entries,
                                       const HistoryEntryFields& fields, qint64 watchedAtMs);

// The list after a synchronisation: the server's entries, except that a
// local entry whose upload is pending, or that changed since the baseline
// was taken (or was not in it), wins; an entry deleted locally meanwhile
// (in the baseline, gone locally, not pending) stays deleted.
std::vector<vorn::Json> mergedHistory(const std::vector<vorn::Json>& local,
                                      const std::map<QString, std::string>& baseline,
                                      const std::vector<vorn::Json>& remote,
                                      const QSet<QString>& pendingVideoIds);

// The item the player window relays to the main window: the fields, absent
// ones as null, without "watchedAt".
vorn::Json relayItem(const HistoryEntryFields& fields);

}  // namespace history_entries
}  // namespace vorn
