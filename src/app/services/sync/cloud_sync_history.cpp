// Watch history: the pending uploads and the history synchronisation.
#include <QSet>
#include <algorithm>
#include <functional>
#include <map>
#include <utility>

#include "app/services/api/api_service.h"
#include "app/services/playback/history_relay.h"
#include "app/services/playback/local_watch_history.h"
#include "app/services/playback/store_step_view.h"
#include "app/services/preferences/desktop_preferences.h"
#include "app/services/preferences/shared_preferences.h"
#include "app/services/sync/cloud_sync_internals.h"
#include "app/services/sync/watch_history_items.h"
#include "platform/core/errors.h"
#include "platform/core/json_parse.h"

namespace vorn::cloud_sync {
namespace {

using Json = vorn::Json;

// The service's history is read at most this many pages deep.
constexpr int kMaxHistoryPages = 20;

std::string pendingKey(const AuthSession& owner) {
  return accountKey(owner, "cloud_pending_history_items");
}

std::string knownIdsKey(const AuthSession& owner) {
  return accountKey(owner, "cloud_history_known_ids");
}

// ---- the stored lists ----

// The stored pending list, newest first: its map elements with a video id,
// the first one of each video.
std::vector<Json> pendingItemsOf(const std::optional<Json>& stored) {
  if (!stored || !stored->is_string() || stored->get<std::string>().empty()) return {};
  const Json list = tryParseJson(stored->get_ref<const std::string&>()).value_or(Json());
  if (!list.is_array()) return {};
  std::vector<Json> items;
  QSet<QString> seen;
  for (const Json& item : list) {
    if (!item.is_object()) continue;
    const QString videoId = watch_history_items::videoIdOf(item);
    if (videoId.isEmpty() || seen.contains(videoId)) continue;
    seen.insert(videoId);
    items.push_back(item);
  }
  return items;
}

// The ids the service is known to have had; nothing before the first
// synchronisation that recorded them.
std::optional<QSet<QString>> knownIdsOf(const std::optional<Json>& stored) {
  if (!stored || !stored->is_array()) return std::nullopt;
  QSet<QString> ids;
  for (const Json& id : *stored) {
    if (id.is_string()) ids.insert(QString::fromStdString(id.get<std::string>()));
  }
  return ids;
}

QSet<QString> videoIdsOf(const std::vector<Json>& items) {
  QSet<QString> ids;
  for (const Json& item : items) ids.insert(watch_history_items::videoIdOf(item));
  return ids;
}

struct StoredUploads {
  std::vector<Json> pending;
  std::optional<QSet<QString>> knownIds;
};

QCoro::Task<StoredUploads> readStoredUploads(ContextPtr context, AuthSession owner) {
  context->requireAlive();
  const SharedPreferences view = co_await SharedPreferences::getInstance(*context->preferences);
  context->requireAlive();
  co_return StoredUploads{pendingItemsOf(view.get(pendingKey(owner))),
                          knownIdsOf(view.get(knownIdsKey(owner)))};
}

// ---- changes, made by the main window only ----

void writePending(MainPreferenceStore& store, const AuthSession& owner,
                  const std::vector<Json>& items) {
  Json list = Json::array();
  for (const Json& item : items) list.push_back(item);
  store.set(pendingKey(owner), Json(list.dump()));
}

void writeKnownIds(MainPreferenceStore& store, const AuthSession& owner, const QSet<QString>& ids) {
  QStringList sorted(ids.begin(), ids.end());
  sorted.sort();
  Json list = Json::array();
  for (const QString& id : sorted) list.push_back(id.toStdString());
  store.set(knownIdsKey(owner), list);
}

using StoredEdit = std::function<void(MainPreferenceStore& store)>;

QCoro::Task<bool> readyFlag(bool value) { co_return value; }

// Runs the edit as one step of the main window's write queue, so that it
// reads and writes the lists with nothing in between; only while the owner
// owns the store. True when it ran.
QCoro::Task<bool> editStored(ContextPtr context, AuthSession owner, StoredEdit edit) {
  context->requireAlive();
  std::function<QCoro::Task<bool>(MainPreferenceStore&)> step =
      [context, owner, edit = std::move(edit)](MainPreferenceStore& store) {
        if (!context->alive || !context->preferences->ownsSession(storeStepView(store), owner)) {
          return readyFlag(false);
        }
        edit(store);
        return readyFlag(true);
      };
  co_return co_await context->preferences->update<bool>(std::move(step));
}

StoredEdit queuedFront(AuthSession owner, Json item) {
  return [owner, item = std::move(item)](MainPreferenceStore& store) {
    std::vector<Json> items = pendingItemsOf(store.get(pendingKey(owner)));
    const QString videoId = watch_history_items::videoIdOf(item);
    std::erase_if(items, [&](const Json& held) {
      return watch_history_items::videoIdOf(held) == videoId;
    });
    items.insert(items.begin(), item);
    writePending(store, owner, items);
  };
}

// The service took the item: it leaves the list unless a newer one of the
// video replaced it meanwhile, and its id is known to the service from now on.
StoredEdit uploadSettled(AuthSession owner, Json item) {
  return [owner, item = std::move(item)](MainPreferenceStore& store) {
    std::vector<Json> items = pendingItemsOf(store.get(pendingKey(owner)));
    if (std::erase(items, item) > 0) writePending(store, owner, items);
    if (auto known = knownIdsOf(store.get(knownIdsKey(owner)))) {
      known->insert(watch_history_items::videoIdOf(item));
      writeKnownIds(store, owner, *known);
    }
  };
}

StoredEdit videoDropped(AuthSession owner, QString videoId) {
  return [owner, videoId = std::move(videoId)](MainPreferenceStore& store) {
    std::vector<Json> items = pendingItemsOf(store.get(pendingKey(owner)));
    const auto removed = std::erase_if(
        items, [&](const Json& held) { return watch_history_items::videoIdOf(held) == videoId; });
    if (removed > 0) writePending(store, owner, items);
  };
}

StoredEdit everythingDropped(AuthSession owner) {
  return [owner](MainPreferenceStore& store) { writePending(store, owner, {}); };
}

StoredEdit knownIdsReplaced(AuthSession owner, QSet<QString> ids) {
  return [owner, ids = std::move(ids)](MainPreferenceStore& store) {
    writeKnownIds(store, owner, ids);
  };
}

void refuseInPlayerWindow(const ContextPtr& context) {
  if (context->relay) throw platform::StateError("播放窗口不能直接修改待上传的历史记录");
}

// ---- queueing ----

QCoro::Task<bool> insertNow(ContextPtr context, Json item, AuthSession owner) {
  const bool inserted = co_await editStored(context, owner, queuedFront(owner, std::move(item)));
  co_return inserted && context->ownerCurrent(owner);
}

QCoro::Task<bool> queueNow(ContextPtr context, StatePtr, HistoryEntryFields entry,
                           AuthSession owner) {
  if (!context->alive || !context->hasAccessToken()) co_return false;
  if (!context->ownerCurrent(owner)) co_return false;
  if (entry.positionMs.value_or(0) <= 0 && entry.durationMs.value_or(0) <= 0) co_return false;
  Json item = watch_history_items::uploadItem(entry, context->now());
  if (context->relay) {
    QCoro::Task<bool> handing = context->relay->pushHistoryUploadItem(std::move(item), owner);
    const bool taken = co_await handing;
    co_return taken && context->ownerCurrent(owner);
  }
  co_return co_await insertNow(context, std::move(item), owner);
}

// ---- the upload run ----

bool passHeldEverything(const std::vector<Json>& stored, const std::vector<Json>& pass) {
  return std::all_of(stored.begin(), stored.end(), [&](const Json& item) {
    return std::find(pass.begin(), pass.end(), item) != pass.end();
  });
}

QCoro::Task<void> performUpload(ContextPtr context, StatePtr, AuthSession owner) {
  StoredUploads stored = co_await readStoredUploads(context, owner);
  std::vector<Json> items = std::move(stored.pending);
  while (!items.empty()) {
    const std::vector<Json> pass = items;
    for (const Json& item : pass) {
      if (!context->ownerCurrent(owner)) co_return;
      const bool accepted = co_await context->api->addWatchHistory(item, owner);
      if (!context->ownerCurrent(owner)) co_return;
      if (!accepted) continue;  // stays pending for a later run
      co_await editStored(context, owner, uploadSettled(owner, item));
    }
    stored = co_await readStoredUploads(context, owner);
    items = std::move(stored.pending);
    // Another pass when items came in meanwhile; it retries the refused ones too.
    if (passHeldEverything(items, pass)) break;
  }
}

// One run per account at a time, in the main window; called from queued
// history work only, and never waits on the history queue itself.
QCoro::Task<void> uploadRun(ContextPtr context, StatePtr state, AuthSession owner) {
  const std::function<QCoro::Task<void>()> start = [context, state, owner] {
    return performUpload(context, state, owner);
  };
  return state->pendingUpload.run(start);
}

QCoro::Task<void> uploadIfAllowed(ContextPtr context, StatePtr state, AuthSession owner) {
  if (!co_await passesGate(context, owner)) co_return;
  if (context->relay) {
    QCoro::Task<void> request = context->relay->requestHistoryUpload(owner);
    co_await request;
    co_return;
  }
  QCoro::Task<void> run = uploadRun(context, state, owner);
  co_await run;
}

// ---- the synchronisation ----

// Page after page while pages come full. A server that keeps sending full
// pages (one that ignores "page", say) is read at most kMaxHistoryPages
// deep, and no further than a page that brings no new video.
QCoro::Task<std::optional<Json>> fetchServerHistory(ContextPtr context, AuthSession owner) {
  Json items = Json::array();
  QSet<QString> seen;
  for (int page = 1; page <= kMaxHistoryPages; ++page) {
    if (!context->ownerCurrent(owner)) co_return std::nullopt;
    const Json pageItems = co_await context->api->fetchWatchHistory(page, owner);
    if (!context->ownerCurrent(owner)) co_return std::nullopt;
    bool newVideo = false;
    for (const Json& item : pageItems) {
      const QString videoId = watch_history_items::videoIdOf(item);
      if (!videoId.isEmpty() && !seen.contains(videoId)) {
        seen.insert(videoId);
        newVideo = true;
      }
      items.push_back(item);
    }
    if (pageItems.size() < watch_history_items::kPageSize || !newVideo) break;
  }
  co_return items;
}

std::map<QString, std::string> baselineTexts(const Json& baseline) {
  std::map<QString, std::string> texts;
  for (const Json& entry : baseline) {
    const QString videoId = watch_history_items::videoIdOf(entry);
    if (!videoId.isEmpty()) texts[videoId] = history_entries::entryText(entry);
  }
  return texts;
}

// The service's items as local entries, then the pending ones: those have
// not reached the service yet, so they replace its entry of the video and
// stand in for a local entry that is missing.
Json mergeSource(const Json& serverItems, const std::vector<Json>& pending) {
  Json entries = Json::array();
  for (const Json& item : serverItems) entries.push_back(watch_history_items::localEntry(item));
  for (const Json& item : pending) entries.push_back(watch_history_items::localEntry(item));
  return entries;
}

QSet<QString> serverIdsOf(const Json& serverItems) {
  QSet<QString> ids;
  for (const Json& item : serverItems) {
    const QString videoId = watch_history_items::videoIdOf(item);
    if (!videoId.isEmpty()) ids.insert(videoId);
  }
  return ids;
}

// The local entries that keep their place whatever the service says: the
// pending ones, and those the service lacks and never had (written, but not
// uploaded yet). Before the known ids are first recorded, every entry
// counts as one the service had.
QSet<QString> localEntriesKept(const std::map<QString, std::string>& baseline,
                               const QSet<QString>& serverIds, const StoredUploads& stored) {
  QSet<QString> kept = videoIdsOf(stored.pending);
  if (!stored.knownIds) return kept;
  for (const auto& [videoId, text] : baseline) {
    if (!serverIds.contains(videoId) && !stored.knownIds->contains(videoId)) kept.insert(videoId);
  }
  return kept;
}

QCoro::Task<bool> syncNow(ContextPtr context, StatePtr state, AuthSession owner) {
  try {
    if (!co_await passesGate(context, owner)) co_return false;
    if (context->relay) {
      // The player window merges nothing: its uploads go through the main window.
      QCoro::Task<void> request = context->relay->requestHistoryUpload(owner);
      co_await request;
      co_return false;
    }
    QCoro::Task<Json> reading = context->history->getHistory(owner);
    const Json baselineEntries = co_await reading;
    const std::map<QString, std::string> baseline = baselineTexts(baselineEntries);
    if (!context->ownerCurrent(owner)) co_return false;
    QCoro::Task<void> run = uploadRun(context, state, owner);
    co_await run;
    if (!context->ownerCurrent(owner)) co_return false;
    const std::optional<Json> serverItems = co_await fetchServerHistory(context, owner);
    if (!serverItems || !context->ownerCurrent(owner)) co_return false;
    const StoredUploads stored = co_await readStoredUploads(context, owner);
    if (!context->ownerCurrent(owner)) co_return false;
    const QSet<QString> serverIds = serverIdsOf(*serverItems);
    const QSet<QString> kept = localEntriesKept(baseline, serverIds, stored);
    // Recorded first: the merge's change is the last thing the history's
    // readers see of the synchronisation.
    co_await editStored(context, owner, knownIdsReplaced(owner, serverIds));
    if (!context->ownerCurrent(owner)) co_return false;
    QCoro::Task<void> merge = context->history->mergeHistorySnapshot(
        baseline, mergeSource(*serverItems, stored.pending), owner, kept);
    co_await merge;
    co_return context->ownerCurrent(owner) && stored.pending.empty();
  } catch (...) {
    co_return false;
  }
}

QCoro::Task<bool> queuedSync(ContextPtr context, StatePtr state, AuthSession owner) {
  const std::function<QCoro::Task<bool>()> operation = [context, state, owner] {
    return syncNow(context, state, owner);
  };
  return state->historyQueue.run<bool>(operation);
}

// ---- deleting and clearing ----

QCoro::Task<bool> deleteNow(ContextPtr context, StatePtr state, QString videoId,
                            AuthSession owner) {
  context->requireAlive();
  if (!context->hasAccessToken()) {
    QCoro::Task<void> removal = context->history->removeHistoryItem(videoId, owner);
    co_await removal;
    co_return true;
  }
  refuseInPlayerWindow(context);
  QCoro::Task<void> run = uploadRun(context, state, owner);
  co_await run;
  if (!context->ownerCurrent(owner)) co_return false;
  const bool deleted = co_await context->api->deleteWatchHistoryItem(videoId, owner);
  if (!deleted || !context->ownerCurrent(owner)) co_return false;
  co_await editStored(context, owner, videoDropped(owner, videoId));
  if (!context->ownerCurrent(owner)) co_return false;
  QCoro::Task<void> removal = context->history->removeHistoryItem(videoId, owner);
  co_await removal;
  co_return context->ownerCurrent(owner);
}

QCoro::Task<bool> clearNow(ContextPtr context, StatePtr state, AuthSession owner) {
  context->requireAlive();
  if (!context->hasAccessToken()) {
    QCoro::Task<void> clearing = context->history->clearHistory(owner);
    co_await clearing;
    co_return true;
  }
  refuseInPlayerWindow(context);
  QCoro::Task<void> run = uploadRun(context, state, owner);
  co_await run;
  if (!context->ownerCurrent(owner)) co_return false;
  const bool cleared = co_await context->api->clearWatchHistory(owner);
  if (!cleared || !context->ownerCurrent(owner)) co_return false;
  co_await editStored(context, owner, everythingDropped(owner));
  if (!context->ownerCurrent(owner)) co_return false;
  QCoro::Task<void> clearing = context->history->clearHistory(owner);
  co_await clearing;
  co_return context->ownerCurrent(owner);
}

}  // namespace

QCoro::Task<bool> queueWatchHistoryItem(ContextPtr context, StatePtr state,
                                        HistoryEntryFields entry, AuthSession owner) {
  const std::function<QCoro::Task<bool>()> operation = [context, state, entry, owner] {
    return queueNow(context, state, entry, owner);
  };
  return state->historyQueue.run<bool>(operation);
}

QCoro::Task<void> uploadPendingWatchHistory(ContextPtr context, StatePtr state,
                                            AuthSession owner) {
  const std::function<QCoro::Task<void>()> operation = [context, state, owner] {
    return uploadIfAllowed(context, state, owner);
  };
  return state->historyQueue.run<void>(operation);
}

QCoro::Task<void> addWatchHistoryItem(ContextPtr context, StatePtr state,
                                      HistoryEntryFields entry, AuthSession owner) {
  QCoro::Task<bool> queueing = queueWatchHistoryItem(context, state, entry, owner);
  if (!co_await queueing) co_return;
  QCoro::Task<void> upload = uploadPendingWatchHistory(context, state, owner);
  co_await upload;
}

QCoro::Task<bool> acceptUploadItem(ContextPtr context, Json item, AuthSession owner) {
  refuseInPlayerWindow(context);
  if (!context->alive || !context->hasAccessToken()) co_return false;
  if (!context->ownerCurrent(owner)) co_return false;
  if (watch_history_items::videoIdOf(item).isEmpty()) co_return false;
  // Not behind the history queue, which may wait for the service: the item
  // takes its place on the write queue in the order the calls arrive.
  co_return co_await insertNow(context, std::move(item), owner);
}

QCoro::Task<void> uploadOnRequest(ContextPtr context, StatePtr state, AuthSession owner) {
  refuseInPlayerWindow(context);
  QCoro::Task<void> upload = uploadPendingWatchHistory(context, state, owner);
  co_await upload;
}

QCoro::Task<bool> syncWatchHistory(ContextPtr context, StatePtr state, AuthSession owner) {
  // Joined outside the queue: a caller never waits behind its own flight.
  const std::function<QCoro::Task<bool>()> start = [context, state, owner] {
    return queuedSync(context, state, owner);
  };
  return state->historySync.run(start);
}

QCoro::Task<Json> getHistory(ContextPtr context, StatePtr state, AuthSession owner) {
  QCoro::Task<bool> sync = syncWatchHistory(context, state, owner);
  co_await sync;
  if (!context->ownerCurrent(owner)) co_return Json::array();
  QCoro::Task<Json> history = context->history->getHistory(owner);
  co_return co_await history;
}

QCoro::Task<bool> deleteWatchHistoryItem(ContextPtr context, StatePtr state, QString videoId,
                                         AuthSession owner) {
  const std::function<QCoro::Task<bool>()> operation = [context, state, videoId, owner] {
    return deleteNow(context, state, videoId, owner);
  };
  return state->historyQueue.run<bool>(operation);
}

QCoro::Task<bool> clearWatchHistory(ContextPtr context, StatePtr state, AuthSession owner) {
  const std::function<QCoro::Task<bool>()> operation = [context, state, owner] {
    return clearNow(context, state, owner);
  };
  return state->historyQueue.run<bool>(operation);
}

}  // namespace vorn::cloud_sync
