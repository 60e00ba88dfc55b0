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
Json storedJson(const SharedPreferences& view, const std::string& key, const char* missing,
                bool wantList) {
  const std::optional<Json> stored = view.get(key);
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

QCoro::Task<std::vector<Json>> readFavorites(ContextPtr context, AuthSession owner) {
  context->requireAlive();
  const SharedPreferences view = co_await SharedPreferences::getInstance(*context->preferences);
  context->requireAlive();
  co_return objectsOf(storedJson(view, favoritesKey(owner), "[]", true));
}

QCoro::Task<void> storeFavorites(ContextPtr context, AuthSession owner,
                                 std::vector<Json> entries) {
  context->requireAlive();
  co_await context->preferences->set(favoritesKey(owner), Json(favoriteListOf(entries).dump()),
                                     owner);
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
    const std::vector<Json> server = co_await fetchAllFavorites(context, owner);
    if (!context->ownerCurrent(owner)) co_return false;
    const std::vector<Json> stored = co_await readFavorites(context, owner);
    if (!context->ownerCurrent(owner)) co_return false;
    const std::vector<Json> merged = favorite_entries::merged(stored, server);
    co_await storeFavorites(context, owner, merged);
    if (!context->ownerCurrent(owner)) co_return false;
    if (merged.empty()) co_return true;
    const bool uploaded = co_await context->api->uploadFavorites(favoriteListOf(merged), owner);
    co_return context->ownerCurrent(owner) && uploaded;
  } catch (...) {
    co_return false;
  }
}

// The server accepted `entry` (an addition or a tombstone): merge it into
// the stored list.
QCoro::Task<bool> storeAccepted(ContextPtr context, AuthSession owner, Json entry) {
  const std::vector<Json> stored = co_await readFavorites(context, owner);
  co_await storeFavorites(context, owner, favorite_entries::merged(stored, std::vector<Json>(1, entry)));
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
  co_return WatchStatistics::normalized(storedJson(view, statisticsKey(owner), "{}", false));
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
