#include "app/services/playback/history_entries.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/utils/json_text.h"
#include "platform/core/json.h"
#include "platform/core/json_parse.h"

namespace vorn::history_entries {

using Json = vorn::Json;

qint64 readInteger(const Json& value) {
  if (value.is_number_integer()) return value.get<qint64>();
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    return number > std::uint64_t(std::numeric_limits<qint64>::max())
               ? std::numeric_limits<qint64>::max()
               : qint64(number);
  }
  if (value.is_number_float()) {
    const double number = std::trunc(value.get<double>());
    if (!std::isfinite(number)) return 0;
    if (number >= 9.2e18) return std::numeric_limits<qint64>::max();
    if (number <= -9.2e18) return std::numeric_limits<qint64>::min();
    return qint64(number);
  }
  const std::optional<QString> text = jsonTextForm(value);
  if (!text) return 0;
  bool ok = false;
  const qint64 number = text->trimmed().toLongLong(&ok);
  return ok ? number : 0;
}

QString memberText(const Json& entry, const char* key) {
  if (!entry.is_object()) return {};
  const auto found = entry.find(key);
  if (found == entry.end()) return {};
  return jsonTextForm(*found).value_or(QString());
}

std::optional<Json> decodeList(const QString& text) {
  std::optional<Json> list = tryParseJson(text.toStdString());
  if (!list || !list->is_array()) return std::nullopt;
  return list;
}

std::vector<Json> objectElements(const Json& list) {
  std::vector<Json> entries;
  if (!list.is_array()) return entries;
  for (const Json& element : list) {
    if (element.is_object()) entries.push_back(element);
  }
  return entries;
}

namespace {

qint64 watchedAt(const Json& entry) {
  const auto found = entry.find("watchedAt");
  return found == entry.end() ? 0 : readInteger(*found);
}

Json memberOr(const Json& entry, const char* key) {
  const auto found = entry.find(key);
  return found == entry.end() ? Json() : *found;
}

Json textOrNull(const std::optional<QString>& text) {
  return text ? Json(text->toStdString()) : Json();
}

Json numberOrNull(const std::optional<qint64>& number) { return number ? Json(*number) : Json(); }

// The given number, or at the same place the earlier one when the given one
// is 0 or less.
qint64 keptNumber(const std::optional<qint64>& given, const Json* earlier, const char* key) {
  const qint64 number = given.value_or(0);
  if (earlier != nullptr && number <= 0) return readInteger(memberOr(*earlier, key));
  return number;
}

// A position never lies past the end of a media of known duration (one kept
// from an earlier, longer media included).
qint64 withinDuration(qint64 positionMs, qint64 durationMs) {
  return durationMs > 0 ? std::min(positionMs, durationMs) : positionMs;
}

}  // namespace

void sortNewestFirst(std::vector<Json>& entries) {
  std::stable_sort(entries.begin(), entries.end(), [](const Json& left, const Json& right) {
    return watchedAt(left) > watchedAt(right);
  });
}

std::string entryText(const Json& entry) { return entry.dump(); }

std::vector<Json> withAddedEntry(std::vector<Json> entries, const HistoryEntryFields& fields,
                                 qint64 watchedAtMs) {
  const QString sourceIndex = QString::number(fields.sourceIndex.value_or(0));
  const QString episodeIndex = QString::number(fields.episodeIndex.value_or(0));

  std::optional<Json> earlier;
  for (const Json& entry : entries) {
    if (entry.is_object() && memberText(entry, "videoId") == fields.videoId) {
      earlier = entry;
      break;
    }
  }
  const bool samePlace = earlier && memberText(*earlier, "sourceIndex") == sourceIndex &&
                         memberText(*earlier, "episodeIndex") == episodeIndex;
  const Json* samePlaceEntry = samePlace ? &*earlier : nullptr;

  std::vector<Json> kept;
  kept.reserve(entries.size() + 1);
  for (Json& entry : entries) {
    if (entry.is_object() && memberText(entry, "videoId") != fields.videoId) {
      kept.push_back(std::move(entry));
    }
  }

  QString sourceCode;
  if (fields.sourceCode) {
    sourceCode = *fields.sourceCode;
  } else if (earlier) {
    sourceCode = memberText(*earlier, "sourceCode");
  }

  Json entry = Json::object();
  entry["videoId"] = fields.videoId.toStdString();
  entry["title"] = fields.title.toStdString();
  entry["poster"] = fields.poster.value_or(QString()).toStdString();
  entry["type"] = fields.type.value_or(QString()).toStdString();
  entry["episodeTitle"] = fields.episodeTitle.value_or(QString()).toStdString();
  entry["sourceIndex"] = sourceIndex.toStdString();
  entry["sourceCode"] = sourceCode.toStdString();
  entry["episodeIndex"] = episodeIndex.toStdString();
  const qint64 durationMs = keptNumber(fields.durationMs, samePlaceEntry, "durationMs");
  entry["positionMs"] =
      withinDuration(keptNumber(fields.positionMs, samePlaceEntry, "positionMs"), durationMs);
  entry["durationMs"] = durationMs;
  entry["watchedAt"] = watchedAtMs;

  kept.insert(kept.begin(), std::move(entry));
  if (kept.size() > kMaxEntries) kept.resize(kMaxEntries);
  return kept;
}

std::vector<Json> mergedHistory(const std::vector<Json>& local,
                                const std::map<QString, std::string>& baseline,
                                const std::vector<Json>& remote,
                                const QSet<QString>& pendingVideoIds) {
  std::map<QString, Json> result;
  for (const Json& item : remote) {
    const QString id = memberText(item, "videoId");
    if (!id.isEmpty()) result[id] = item;
  }

  QSet<QString> seenLocally;
  for (const Json& entry : local) {
    const QString id = memberText(entry, "videoId");
    if (id.isEmpty()) continue;
    seenLocally.insert(id);
    const auto before = baseline.find(id);
    const bool changed = before == baseline.end() || before->second != entryText(entry);
    if (pendingVideoIds.contains(id) || changed) result[id] = entry;
  }

  for (const auto& [id, text] : baseline) {
    if (!seenLocally.contains(id) && !pendingVideoIds.contains(id)) result.erase(id);
  }

  std::vector<Json> merged;
  merged.reserve(result.size());
  for (auto& [id, entry] : result) merged.push_back(std::move(entry));
  sortNewestFirst(merged);
  if (merged.size() > kMaxEntries) merged.resize(kMaxEntries);
  return merged;
}

Json relayItem(const HistoryEntryFields& fields) {
  Json item = Json::object();
  item["videoId"] = fields.videoId.toStdString();
  item["title"] = fields.title.toStdString();
  item["poster"] = textOrNull(fields.poster);
  item["type"] = textOrNull(fields.type);
  item["episodeTitle"] = textOrNull(fields.episodeTitle);
  item["sourceIndex"] = numberOrNull(fields.sourceIndex);
  item["sourceCode"] = textOrNull(fields.sourceCode);
  item["episodeIndex"] = numberOrNull(fields.episodeIndex);
  item["positionMs"] = numberOrNull(fields.positionMs);
  item["durationMs"] = numberOrNull(fields.durationMs);
  return item;
}

}  // namespace vorn::history_entries
