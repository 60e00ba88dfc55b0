#include "support/catalogue/sync_store.h"

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

#include "support/catalogue/json_values.h"
#include "support/catalogue/service_clock.h"
#include "support/catalogue/service_events.h"

namespace vorn::testing {
namespace {

using Json = vorn::Json;
using json_values::text;
using json_values::utf8;

const QDateTime kEpoch = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);

QString firstText(const Json& object, std::initializer_list<const char*> keys) {
  for (const char* key : keys) {
    const QString value = text(object, key).trimmed();
    if (!value.isEmpty()) return value;
  }
  return {};
}

QDateTime timeOf(const Json& entry, const char* first, const char* second) {
  QDateTime time;
  if (entry.contains(first) && !entry[first].is_null())
    time = json_values::parseTime(entry[first]);
  else if (entry.contains(second))
    time = json_values::parseTime(entry[second]);
  return time;
}

QDateTime addTime(const Json& entry) { return timeOf(entry, "favoriteOpAt", "dateAdded"); }
QDateTime deleteTime(const Json& entry) { return timeOf(entry, "deleteOpAt", "deletedAt"); }

bool isTombstone(const Json& entry) {
  const QDateTime deleted = deleteTime(entry);
  if (!deleted.isValid()) return false;
  const QDateTime added = addTime(entry);
  return !added.isValid() || added <= deleted;
}

QDateTime operationTime(const Json& entry) {
  const QDateTime added = addTime(entry);
  const QDateTime deleted = deleteTime(entry);
  if (deleted.isValid() && (!added.isValid() || deleted > added)) return deleted;
  return added.isValid() ? added : kEpoch;
}

Json pageOf(const QList<Json>& all, qint64 page, qint64 pageSize) {
  Json items = Json::array();
  for (qint64 index = (page - 1) * pageSize; index < all.size() && index < page * pageSize;
       ++index) {
    items.push_back(all[index]);
  }
  Json data = Json::object();
  data["items"] = std::move(items);
  data["page"] = page;
  data["page_size"] = pageSize;
  data["total"] = all.size();
  data["has_more"] = page * pageSize < all.size();
  return data;
}

}  // namespace

SyncStore::SyncStore(const ServiceClock& clock, const ServiceEvents& events)
    : clock_(clock), events_(events) {}

void SyncStore::seed(qint64 userId, const Json& seed) {
  if (!seed.is_object()) throw std::runtime_error("catalogue: sync data must be an object");
  UserData& user = data(userId);
  for (Json item : seed.value("history", Json::array())) {
    // "watchedMinutesAgo" dates an item from the service's clock, so the
    // demo's history reads "today", "yesterday", … whenever it runs.
    if (item.is_object() && item.contains("watchedMinutesAgo")) {
      const qint64 minutes = json_values::integerOr(item, "watchedMinutesAgo", 0);
      item["lastWatchTime"] = utf8(json_values::isoTime(clock_.now().addSecs(-60 * minutes)));
      item.erase("watchedMinutesAgo");
    }
    if (putHistory(userId, item)) throw std::runtime_error("catalogue: a bad history item");
  }
  for (const Json& entry : seed.value("favorites", Json::array())) {
    const QString id = firstText(entry, {"id", "vod_id"});
    if (id.isEmpty()) throw std::runtime_error("catalogue: a favourite without an id");
    user.favourites[id] = entry;
  }
  const Json statistics = seed.value("statistics", Json::object());
  user.statistics.totalSeconds = json_values::integerOr(statistics, "totalWatchSeconds", 0);
  for (const Json& id : statistics.value("uniqueVideoIds", Json::array())) {
    user.statistics.videoIds.append(text(id));
  }
}

SyncStore::UserData& SyncStore::data(qint64 userId) { return users_[userId]; }

const SyncStore::UserData* SyncStore::find(qint64 userId) const {
  const auto found = users_.find(userId);
  return found == users_.end() ? nullptr : &found->second;
}

QList<Json> SyncStore::history(qint64 userId) const {
  QList<Json> all;
  if (const UserData* user = find(userId)) {
    for (const auto& [id, item] : user->history) all.append(item);
  }
  std::stable_sort(all.begin(), all.end(), [](const Json& left, const Json& right) {
    return json_values::parseTime(left.value("lastWatchTime", Json())) >
           json_values::parseTime(right.value("lastWatchTime", Json()));
  });
  return all;
}

Json SyncStore::historyPage(qint64 userId, qint64 page, qint64 pageSize) const {
  return pageOf(history(userId), faults_.historyIgnoresPage ? 1 : page, pageSize);
}

std::optional<QString> SyncStore::putHistory(qint64 userId, const Json& item) {
  if (!item.is_object()) return QStringLiteral("观看记录格式错误");
  const QString vodId = firstText(item, {"vodId", "vod_id", "videoId", "video_id", "id"});
  if (vodId.isEmpty()) return QStringLiteral("缺少视频编号");
  if (faults_.refusedHistoryUploads.contains(vodId)) return QStringLiteral("观看记录暂时无法保存");
  UserData& user = data(userId);
  const auto held = user.history.find(vodId);
  if (held != user.history.end()) {
    const QDateTime heldTime = json_values::parseTime(held->second.value("lastWatchTime", Json()));
    const QDateTime newTime = json_values::parseTime(item.value("lastWatchTime", Json()));
    if (heldTime.isValid() && newTime.isValid() && newTime < heldTime) return std::nullopt;
  }
  Json stored = item;
  stored["vodId"] = utf8(vodId);
  if (!stored.contains("lastWatchTime"))
    stored["lastWatchTime"] = utf8(json_values::isoTime(clock_.now()));
  // Announced only when something changed, so a client that synchronises on
  // the announcement does not start another round.
  Json& slot = user.history[vodId];
  if (slot == stored) return std::nullopt;
  slot = std::move(stored);
  events_.publish(userId, QStringLiteral("watch_history_changed"));
  return std::nullopt;
}

void SyncStore::removeHistory(qint64 userId, const QString& vodId) {
  if (data(userId).history.erase(vodId) > 0) {
    events_.publish(userId, QStringLiteral("watch_history_changed"));
  }
}

void SyncStore::clearHistory(qint64 userId) {
  data(userId).history.clear();
  events_.publish(userId, QStringLiteral("watch_history_changed"));
}

QList<Json> SyncStore::favourites(qint64 userId) const {
  std::vector<std::pair<QDateTime, const Json*>> timed;
  if (const UserData* user = find(userId)) {
    for (const auto& [id, entry] : user->favourites) timed.emplace_back(operationTime(entry), &entry);
  }
  std::stable_sort(timed.begin(), timed.end(),
                   [](const auto& left, const auto& right) { return left.first > right.first; });
  QList<Json> all;
  for (const auto& [time, entry] : timed) all.append(*entry);
  return all;
}

Json SyncStore::favouritesPage(qint64 userId, qint64 page, qint64 pageSize,
                               bool includeDeleted) const {
  QList<Json> shown;
  for (const Json& entry : favourites(userId)) {
    if (includeDeleted || !isTombstone(entry)) shown.append(entry);
  }
  return pageOf(shown, page, pageSize);
}

bool SyncStore::mergeFavourite(UserData& user, const Json& entry) {
  const QString id = firstText(entry, {"id", "vod_id"});
  if (id.isEmpty()) return false;
  const auto held = user.favourites.find(id);
  if (held != user.favourites.end()) {
    const QDateTime heldTime = operationTime(held->second);
    const QDateTime newTime = operationTime(entry);
    // A removal wins a tie against an addition; the same entry again changes
    // nothing (so re-uploading a merged list announces nothing).
    const bool newer = newTime > heldTime ||
                       (newTime == heldTime && isTombstone(entry) && !isTombstone(held->second));
    if (!newer || held->second == entry) return false;
  }
  user.favourites[id] = entry;
  return true;
}

std::variant<int, QString> SyncStore::mergeFavourites(qint64 userId, const Json& items) {
  if (!items.is_array()) return QStringLiteral("items 必须是列表");
  for (const Json& entry : items) {
    if (!entry.is_object() || firstText(entry, {"id", "vod_id"}).isEmpty()) {
      return QStringLiteral("收藏条目缺少视频编号");
    }
  }
  UserData& user = data(userId);
  int taken = 0;
  for (const Json& entry : items) {
    if (mergeFavourite(user, entry)) ++taken;
  }
  if (taken > 0) events_.publish(userId, QStringLiteral("favorites_changed"));
  return taken;
}

std::optional<QString> SyncStore::removeFavourite(qint64 userId, const Json& removal) {
  const QString id = firstText(removal, {"id", "vod_id"});
  if (id.isEmpty()) return QStringLiteral("缺少视频编号");
  QString when = text(removal, "deleteOpAt").trimmed();
  if (!json_values::parseTime(Json(utf8(when))).isValid())
    when = json_values::isoTime(clock_.now());
  UserData& user = data(userId);
  const auto held = user.favourites.find(id);
  Json tombstone = held != user.favourites.end() ? held->second : Json::object();
  tombstone["id"] = utf8(id);
  tombstone["deleteOpAt"] = utf8(when);
  tombstone["deletedAt"] = utf8(when);
  for (const char* key : {"clientOpId", "deviceId"}) {
    if (removal.contains(key)) tombstone[key] = removal[key];
  }
  if (mergeFavourite(user, tombstone)) events_.publish(userId, QStringLiteral("favorites_changed"));
  return std::nullopt;
}

Json SyncStore::statistics(qint64 userId) const {
  Json data = Json::object();
  const UserData* user = find(userId);
  data["totalWatchSeconds"] = user ? user->statistics.totalSeconds : 0;
  Json ids = Json::array();
  if (user) {
    for (const QString& id : user->statistics.videoIds) ids.push_back(utf8(id));
  }
  data["uniqueVideoIds"] = std::move(ids);
  data["updated_at"] = user && user->statistics.updatedAt.isValid()
                           ? Json(utf8(json_values::isoTime(user->statistics.updatedAt)))
                           : Json();
  return data;
}

std::optional<QString> SyncStore::mergeStatistics(qint64 userId, const Json& upload) {
  const auto total = json_values::integer(upload.value("totalWatchSeconds", Json()));
  const Json& ids = upload.value("uniqueVideoIds", Json());
  if (!total || *total < 0 || !ids.is_array()) {
    return QStringLiteral("统计数据格式错误");
  }
  Statistics& statistics = data(userId).statistics;
  bool changed = *total > statistics.totalSeconds;
  statistics.totalSeconds = std::max(statistics.totalSeconds, *total);
  for (const Json& id : ids) {
    const QString value = text(id).trimmed();
    if (!value.isEmpty() && !statistics.videoIds.contains(value)) {
      statistics.videoIds.append(value);
      changed = true;
    }
  }
  statistics.updatedAt = clock_.now();
  if (changed) events_.publish(userId, QStringLiteral("statistics_changed"));
  return std::nullopt;
}

}  // namespace vorn::testing
