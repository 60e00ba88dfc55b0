#include "app/services/sync/favorite_entries.h"

#include <algorithm>
#include <initializer_list>
#include <map>
#include <utility>

#include <QSet>

#include "app/services/playback/history_entries.h"
#include "app/utils/iso_date_time.h"
#include "app/utils/json_text.h"
#include "platform/core/errors.h"
#include "platform/core/json.h"

namespace vorn {

using Json = vorn::Json;

namespace favorite_entries {
namespace {

Json firstPresentMember(const Json& entry, std::initializer_list<const char*> keys) {
  const Json* value = jsonFirstPresent(entry, keys);
  return value ? *value : Json();
}

std::optional<qint64> timeMs(const Json& value) {
  if (!value.is_string()) return std::nullopt;
  const auto parsed = parseIsoDateTime(QString::fromStdString(value.get<std::string>()));
  if (!parsed) return std::nullopt;
  return parsed->toMSecsSinceEpoch();
}

std::optional<qint64> addTime(const Json& entry) {
  return timeMs(firstPresentMember(entry, {"favoriteOpAt", "dateAdded"}));
}

std::optional<qint64> deleteTime(const Json& entry) {
  return timeMs(firstPresentMember(entry, {"deleteOpAt", "deletedAt"}));
}

}  // namespace

QString idOf(const Json& entry) {
  return jsonTextForm(firstPresentMember(entry, {"id", "vod_id"})).value_or(QString());
}

qint64 operationTimeMs(const Json& entry) {
  const qint64 added = addTime(entry).value_or(0);
  const qint64 deleted = deleteTime(entry).value_or(0);
  return deleted > added ? deleted : added;
}

bool isTombstone(const Json& entry) {
  const auto deleted = deleteTime(entry);
  if (!deleted) return false;
  const auto added = addTime(entry);
  return !added || *added <= *deleted;
}

std::vector<Json> merged(const std::vector<Json>& local, const std::vector<Json>& server) {
  struct Held {
    qint64 time = 0;
    Json entry;
  };
  std::vector<Held> result;
  std::map<QString, std::size_t> positions;
  const auto take = [&](const Json& entry) {
    const QString id = idOf(entry);
    if (id.isEmpty()) return;
    const qint64 time = operationTimeMs(entry);
    const auto held = positions.find(id);
    if (held == positions.end()) {
      positions.emplace(id, result.size());
      result.push_back({time, entry});
      return;
    }
    Held& current = result[held->second];
    if (time > current.time || (time == current.time && isTombstone(entry))) {
      current = {time, entry};
    }
  };
  for (const Json& entry : local) take(entry);
  for (const Json& entry : server) take(entry);
  std::stable_sort(result.begin(), result.end(),
                   [](const Held& left, const Held& right) { return left.time > right.time; });
  std::vector<Json> entries;
  entries.reserve(result.size());
  for (Held& held : result) entries.push_back(std::move(held.entry));
  return entries;
}

Json added(const QString& videoId, const QString& title, const QString& cover,
           const QString& typeName, const QString& time) {
  Json entry = Json::object();
  entry["id"] = videoId.toStdString();
  entry["title"] = title.toStdString();
  entry["cover"] = cover.toStdString();
  entry["remarks"] = "";
  entry["typeName"] = typeName.toStdString();
  entry["vodType"] = "";
  entry["vodArea"] = "";
  entry["dateAdded"] = time.toStdString();
  entry["favoriteOpAt"] = time.toStdString();
  entry["clientOpId"] = (QStringLiteral("pc_") + time).toStdString();
  entry["deviceId"] = "desktop";
  return entry;
}

Json tombstone(const QString& videoId, const QString& time) {
  Json entry = Json::object();
  entry["id"] = videoId.toStdString();
  entry["deleteOpAt"] = time.toStdString();
  entry["deletedAt"] = time.toStdString();
  return entry;
}

}  // namespace favorite_entries

WatchStatistics WatchStatistics::normalized(const Json& value) {
  WatchStatistics statistics;
  if (!value.is_object()) return statistics;
  // A null under one of these keys is the value given: it counts as 0 seconds,
  // and as no list.
  if (const Json* total = jsonFirstPresent(
          value, {"totalWatchSeconds", "total_watch_seconds", "totalSeconds", "total_seconds"},
          JsonNull::present)) {
    statistics.totalSeconds = history_entries::readInteger(*total);
  }
  const Json* ids = jsonFirstPresent(value, {"uniqueVideoIds", "unique_video_ids"}, JsonNull::present);
  if (ids == nullptr) return statistics;
  if (!ids->is_array()) throw platform::FormatError("观看统计的视频列表格式无效");
  QSet<QString> seen;
  for (const Json& id : *ids) {
    const QString text = jsonTextForm(id).value_or(QString());
    if (!text.isEmpty() && !seen.contains(text)) {
      seen.insert(text);
      statistics.uniqueVideoIds.append(text);
    }
  }
  return statistics;
}

WatchStatistics WatchStatistics::merged(const WatchStatistics& stored,
                                        const WatchStatistics& server) {
  WatchStatistics result;
  result.totalSeconds = std::max(stored.totalSeconds, server.totalSeconds);
  result.uniqueVideoIds = stored.uniqueVideoIds;
  QSet<QString> seen(stored.uniqueVideoIds.begin(), stored.uniqueVideoIds.end());
  for (const QString& id : server.uniqueVideoIds) {
    if (!seen.contains(id)) {
      seen.insert(id);
      result.uniqueVideoIds.append(id);
    }
  }
  return result;
}

Json WatchStatistics::toJson() const {
  Json ids = Json::array();
  for (const QString& id : uniqueVideoIds) ids.push_back(id.toStdString());
  Json value = Json::object();
  value["total_seconds"] = totalSeconds;
  value["unique_video_ids"] = std::move(ids);
  return value;
}

}  // namespace vorn
