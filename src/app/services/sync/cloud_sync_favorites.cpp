// Favourites and watch statistics.
#include <functional>
#include <utility>
#include <vector>

#include "app/services/api/api_service.h"
#include "app/services/preferences/desktop_preferences.h"
#include "app/services/preferences/shared_preferences.h"
#include "app/services/sync/cloud_sync_internals.h"
#include "app/services/sync/favorite_entries.h"
#include "app/utils/iso_date_time.h"
#include "platform/async/worker.h"
#include "platform/core/errors.h"
#include "platform/core/json_parse.h"

namespace vorn::cloud_sync {
namespace {

using Json = vorn::Json;

std::string favoritesKey(const AuthSession& owner) {
  return accountKey(owner, "cloud_favorites");
}

std::string statisticsKey(const AuthSession& owner) {
  return accountKey(owner, "cloud_watch_stats");
}

// The stored value decoded: missing is `missing`; anything but the text of
// a JSON value of the wanted kind fails.
Json storedJson(const std::optional<Json>& stored, const char* missing, bool wantList) {
  Json value = parseJson(missing);
  if (stored) {
    value = stored->is_string()
                ? tryParseJson(stored->get_ref<const std::string&>()).value_or(Json())
                : Json();
  }
  if (wantList ? !value.is_array() : !value.is_object()) {
    throw platform::FormatError(wantList ? "本地收藏数据格式无效" : "本地观看统计格式无效");
  }
  return value;
}

std::vector<Json> objectsOf(const Json& list) {
  std::vector<Json> objects;
  for (const Json& element : list) {
    if (element.is_object()) objects.push_back(element);
  }
  return objects;
}

Json favoriteListOf(const std::vector<Json>& entries) {
  Json list = Json::array();
  for (const Json& entry : entries) list.push_back(entry);
  return list;
}

// The stored list decoded on a worker: a full list takes tens of
// milliseconds, and both windows share the GUI thread. A plain function, so
// that the worker's lambda never lives in a coroutine frame.
QCoro::Task<std::vector<Json>> decodeFavorites(std::optional<Json> stored) {
  return platform::runOnWorker(
      [stored = std::move(stored)] { return objectsOf(storedJson(stored, "[]", true)); });
}

QCoro::Task<std::vector<Json>> readFavorites(ContextPtr context, AuthSession owner) {
  context->requireAlive();
  const SharedPreferences view = co_await SharedPreferences::getInstance(*context->preferences);
  context->requireAlive();
  QCoro::Task<std::vector<Json>> decoding = decodeFavorites(view.get(favoritesKey(owner)));
  std::vector<Json> entries = co_await decoding;
  context->requireAlive();
  co_return entries;
}

// A merged list as it is stored and uploaded.
struct MergedFavorites {
  Json list;
  std::string text;
};

// Merged and encoded on a worker, as decodeFavorites.
QCoro::Task<MergedFavorites> mergeFavorites(std::vector<Json> stored, std::vector<Json> server) {
  return platform::runOnWorker([stored = std::move(stored), server = std::move(server)] {
    MergedFavorites merged;
    merged.list = favoriteListOf(favorite_entries::merged(stored, server));
    merged.text = merged.list.dump();
    return merged;
  });
}

QCoro::Task<void> storeFavorites(ContextPtr context, AuthSession owner, std::string text) {
  context->requireAlive();
  co_await context->preferences->set(favoritesKey(owner), Json(std::move(text)), owner);
}

// Pages of 500, removed favourites included, at most kMaxPages; what was
// fetched so far once the owner is gone.
QCoro::Task<std::vector<Json>> fetchAllFavorites(ContextPtr context, AuthSession owner) {
  std::vector<Json> all;
  for (int page = 1; page <= favorite_entries::kMaxPages; ++page) {
    if (!context->ownerCurrent(owner)) break;
    const Json items = co_await context->api->fetchFavorites(page, true, owner);
    for (const Json& item : items) all.push_back(item);
    if (items.size() < favorite_entries::kPageSize) break;
  }
  co_return all;
}

QCoro::Task<bool> syncFavoritesNow(ContextPtr context, AuthSession owner) {
  try {
    if (!co_await passesGate(context, owner)) co_return false;
    std::vector<Json> server = co_await fetchAllFavorites(context, owner);
    if (!context->ownerCurrent(owner)) co_return false;
    std::vector<Json> stored = co_await readFavorites(context, owner);
    if (!context->ownerCurrent(owner)) co_return false;
    QCoro::Task<MergedFavorites> merging = mergeFavorites(std::move(stored), std::move(server));
    MergedFavorites merged = co_await merging;
    if (!context->ownerCurrent(owner)) co_return false;
    co_await storeFavorites(context, owner, std::move(merged.text));
    if (!context->ownerCurrent(owner)) co_return false;
    if (merged.list.empty()) co_return true;
    const bool uploaded = co_await context->api->uploadFavorites(std::move(merged.list), owner);
    co_return context->ownerCurrent(owner) && uploaded;
  } catch (...) {
    co_return false;
  }
}

// The server accepted `entry` (an addition or a tombstone): merge it into
// the stored list.
QCoro::Task<bool> storeAccepted(ContextPtr context, AuthSession owner, Json entry) {
  std::vector<Json> stored = co_await readFavorites(context, owner);
  QCoro::Task<MergedFavorites> merging =
      mergeFavorites(std::move(stored), std::vector<Json>(1, std::move(entry)));
  MergedFavorites merged = co_await merging;
  co_await storeFavorites(context, owner, std::move(merged.text));
  co_return context->ownerCurrent(owner);
}

QCoro::Task<bool> addNow(ContextPtr context, AuthSession owner, QString videoId, QString title,
                         QString cover, QString typeName) {
  if (!context->alive || !context->hasAccessToken() || !context->ownerCurrent(owner)) {
    co_return false;
  }
  const QString time = isoUtcText(context->now());
  Json entry = favorite_entries::added(videoId, title, cover, typeName, time);
  const bool accepted = co_await context->api->addFavorite(entry, owner);
  if (!accepted || !context->ownerCurrent(owner)) co_return false;
  co_return co_await storeAccepted(context, owner, std::move(entry));
}

QCoro::Task<bool> removeNow(ContextPtr context, AuthSession owner, QString videoId) {
  if (!context->alive || !context->hasAccessToken() || !context->ownerCurrent(owner)) {
    co_return false;
  }
  const QString time = isoUtcText(context->now());
  const bool accepted = co_await context->api->removeFavorite(
      videoId, QStringLiteral("pc_") + time, time, owner);
  if (!accepted || !context->ownerCurrent(owner)) co_return false;
  co_return co_await storeAccepted(context, owner, favorite_entries::tombstone(videoId, time));
}

QCoro::Task<WatchStatistics> readStatistics(ContextPtr context, AuthSession owner) {
  context->requireAlive();
  const SharedPreferences view = co_await SharedPreferences::getInstance(*context->preferences);
  context->requireAlive();
  co_return WatchStatistics::normalized(storedJson(view.get(statisticsKey(owner)), "{}", false));
}

QCoro::Task<bool> syncStatisticsNow(ContextPtr context, AuthSession owner) {
  try {
    if (!co_await passesGate(context, owner)) co_return false;
    const std::optional<Json> server = co_await context->api->fetchWatchStatistics(owner);
    if (!server || !context->ownerCurrent(owner)) co_return false;
    const WatchStatistics fromServer = WatchStatistics::normalized(*server);
    const WatchStatistics stored = co_await readStatistics(context, owner);
    if (!context->ownerCurrent(owner)) co_return false;
    const WatchStatistics merged = WatchStatistics::merged(stored, fromServer);
    co_await context->preferences->set(statisticsKey(owner), Json(merged.toJson().dump()), owner);
    if (!context->ownerCurrent(owner)) co_return false;
    const bool uploaded = co_await context->api->syncWatchStatistics(
        merged.totalSeconds, merged.uniqueVideoIds, owner);
    co_return context->ownerCurrent(owner) && uploaded;
  } catch (...) {
    co_return false;
  }
}

}  // namespace

QCoro::Task<Json> getFavorites(ContextPtr context, AuthSession owner) {
  const std::vector<Json> entries = co_await readFavorites(context, owner);
  co_return favoriteListOf(entries);
}

QCoro::Task<bool> syncFavorites(ContextPtr context, StatePtr state, AuthSession owner) {
  const std::function<QCoro::Task<bool>()> operation = [context, owner] {
    return syncFavoritesNow(context, owner);
  };
  return state->favoritesQueue.run<bool>(operation);
}

QCoro::Task<bool> addFavorite(ContextPtr context, StatePtr state, AuthSession owner,
                              QString videoId, QString title, QString cover, QString typeName) {
  const std::function<QCoro::Task<bool>()> operation = [context, owner, videoId, title, cover,
                                                        typeName] {
    return addNow(context, owner, videoId, title, cover, typeName);
  };
  return state->favoritesQueue.run<bool>(operation);
}

QCoro::Task<bool> removeFavorite(ContextPtr context, StatePtr state, AuthSession owner,
                                 QString videoId) {
  const std::function<QCoro::Task<bool>()> operation = [context, owner, videoId] {
    return removeNow(context, owner, videoId);
  };
  return state->favoritesQueue.run<bool>(operation);
}

QCoro::Task<bool> syncWatchStatistics(ContextPtr context, StatePtr state, AuthSession owner) {
  const std::function<QCoro::Task<bool>()> operation = [context, owner] {
    return syncStatisticsNow(context, owner);
  };
  return state->statisticsQueue.run<bool>(operation);
}

}  // namespace vorn::cloud_sync
