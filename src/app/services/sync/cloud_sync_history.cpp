// Watch history: the pending uploads and the history synchronisation.
#include <QSet>
#include <algorithm>
#include <functional>
#include <map>
#include <utility>

#include "app/services/api/api_service.h"
#include "app/services/playback/local_watch_history.h"
#include "app/services/preferences/desktop_preferences.h"
#include "app/services/preferences/shared_preferences.h"
#include "app/services/sync/cloud_sync_internals.h"
#include "app/services/sync/watch_history_items.h"
#include "platform/core/json_parse.h"

namespace vorn::cloud_sync {
namespace {

using Json = vorn::Json;

// The service's history is read at most this many pages deep.
constexpr int kMaxHistoryPages = 20;

std::string pendingKey(const AuthSession& owner) {
  return accountKey(owner, "cloud_pending_history_items");
}

// ---- the pending list ----

std::vector<Json> storedPendingItems(const std::optional<Json>& stored) {
  if (!stored || !stored->is_string() || stored->get<std::string>().empty()) return {};
  const Json list = tryParseJson(stored->get_ref<const std::string&>()).value_or(Json());
  if (!list.is_array()) return {};
  std::vector<Json> items;
  for (const Json& item : list) {
    if (item.is_object()) items.push_back(item);
  }
  return items;
}

// The stored list becomes the one in memory; an item read again unchanged
// keeps its serial, so a run can tell that the very item it sent is still
// there.
void adoptStored(CloudSyncService::SyncState& state, const std::vector<Json>& items) {
  std::vector<PendingHistoryItem> adopted;
  QSet<QString> seen;
  for (const Json& item : items) {
    const QString videoId = watch_history_items::videoIdOf(item);
    if (videoId.isEmpty() || seen.contains(videoId)) continue;
    seen.insert(videoId);
    const auto known = std::find_if(
        state.pendingHistory.begin(), state.pendingHistory.end(),
        [&](const PendingHistoryItem& held) { return held.videoId == videoId && held.item == item; });
    const quint64 serial = known != state.pendingHistory.end() ? known->serial : state.nextSerial++;
    adopted.push_back({serial, videoId, item});
  }
  state.pendingHistory = std::move(adopted);
}

// Read before every use and change: the other window may have queued or
// uploaded items since (its player window uploads what it plays).
QCoro::Task<void> loadPending(ContextPtr context, StatePtr state, AuthSession owner) {
  context->requireAlive();
  const SharedPreferences view = co_await SharedPreferences::getInstance(*context->preferences);
  context->requireAlive();
  adoptStored(*state, storedPendingItems(view.get(pendingKey(owner))));
}

// The whole in-memory list, for the owner only (refused once it is gone).
QCoro::Task<void> persistPending(ContextPtr context, StatePtr state, AuthSession owner) {
  context->requireAlive();
  Json list = Json::array();
  for (const PendingHistoryItem& item : state->pendingHistory) list.push_back(item.item);
  co_await context->preferences->set(pendingKey(owner), Json(list.dump()), owner);
}

void removePending(CloudSyncService::SyncState& state, const QString& videoId) {
  std::erase_if(state.pendingHistory,
                [&](const PendingHistoryItem& item) { return item.videoId == videoId; });
}

// ---- queueing ----

QCoro::Task<bool> queueNow(ContextPtr context, StatePtr state, HistoryEntryFields entry,
                           AuthSession owner) {
  if (!context->alive || !context->hasAccessToken()) co_return false;
  if (!context->ownerCurrent(owner)) co_return false;
  if (entry.positionMs.value_or(0) <= 0 && entry.durationMs.value_or(0) <= 0) co_return false;
  co_await loadPending(context, state, owner);
  if (!context->ownerCurrent(owner)) co_return false;
  removePending(*state, entry.videoId);
  state->pendingHistory.insert(
      state->pendingHistory.begin(),
      {state->nextSerial++, entry.videoId, watch_history_items::uploadItem(entry, context->now())});
  co_await persistPending(context, state, owner);
  co_return context->ownerCurrent(owner);
}

// ---- the upload run ----

bool passHeldEverything(const CloudSyncService::SyncState& state,
                        const std::vector<PendingHistoryItem>& pass) {
  return std::all_of(state.pendingHistory.begin(), state.pendingHistory.end(),
                     [&](const PendingHistoryItem& item) {
                       return std::any_of(pass.begin(), pass.end(),
                                          [&](const PendingHistoryItem& sent) {
                                            return sent.serial == item.serial;
                                          });
                     });
}

QCoro::Task<void> performUpload(ContextPtr context, StatePtr state, AuthSession owner) {
  context->requireAlive();
  co_await loadPending(context, state, owner);
  while (!state->pendingHistory.empty()) {
    const std::vector<PendingHistoryItem> pass = state->pendingHistory;
    for (const PendingHistoryItem& item : pass) {
      if (!context->ownerCurrent(owner)) co_return;
      const bool accepted = co_await context->api->addWatchHistory(item.item, owner);
      if (!context->ownerCurrent(owner)) co_return;
      if (!accepted) continue;  // stays pending for a later run
      co_await loadPending(context, state, owner);
      if (!context->ownerCurrent(owner)) co_return;
      // A newer item for the video, queued meanwhile, stays.
      std::erase_if(state->pendingHistory, [serial = item.serial](const PendingHistoryItem& held) {
        return held.serial == serial;
      });
      co_await persistPending(context, state, owner);
    }
    // Another pass when items came in meanwhile; it retries the refused ones too.
    if (passHeldEverything(*state, pass)) break;
  }
}

// One run per account at a time; called from queued history work only, and
// never waits on the history queue itself.
QCoro::Task<void> uploadRun(ContextPtr context, StatePtr state, AuthSession owner) {
  const std::function<QCoro::Task<void>()> start = [context, state, owner] {
    return performUpload(context, state, owner);
  };
  return state->pendingUpload.run(start);
}

QCoro::Task<void> uploadIfAllowed(ContextPtr context, StatePtr state, AuthSession owner) {
  if (!co_await passesGate(context, owner)) co_return;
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

Json localEntries(const Json& serverItems) {
  Json entries = Json::array();
  for (const Json& item : serverItems) entries.push_back(watch_history_items::localEntry(item));
  return entries;
}

QSet<QString> pendingIds(const CloudSyncService::SyncState& state) {
  QSet<QString> ids;
  for (const PendingHistoryItem& item : state.pendingHistory) ids.insert(item.videoId);
  return ids;
}

QCoro::Task<bool> syncNow(ContextPtr context, StatePtr state, AuthSession owner) {
  try {
    if (!co_await passesGate(context, owner)) co_return false;
    QCoro::Task<Json> reading = context->history->getHistory(owner);
    const Json baseline = co_await reading;
    if (!context->ownerCurrent(owner)) co_return false;
    QCoro::Task<void> run = uploadRun(context, state, owner);
    co_await run;
    if (!context->ownerCurrent(owner)) co_return false;
    const std::optional<Json> serverItems = co_await fetchServerHistory(context, owner);
    if (!serverItems || !context->ownerCurrent(owner)) co_return false;
    co_await loadPending(context, state, owner);
    if (!context->ownerCurrent(owner)) co_return false;
    QCoro::Task<void> merge = context->history->mergeHistorySnapshot(
        baselineTexts(baseline), localEntries(*serverItems), owner, pendingIds(*state));
    co_await merge;
    co_return context->ownerCurrent(owner) && state->pendingHistory.empty();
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
  QCoro::Task<void> run = uploadRun(context, state, owner);
  co_await run;
  if (!context->ownerCurrent(owner)) co_return false;
  const bool deleted = co_await context->api->deleteWatchHistoryItem(videoId, owner);
  if (!deleted || !context->ownerCurrent(owner)) co_return false;
  co_await loadPending(context, state, owner);
  if (!context->ownerCurrent(owner)) co_return false;
  removePending(*state, videoId);
  co_await persistPending(context, state, owner);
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
  QCoro::Task<void> run = uploadRun(context, state, owner);
  co_await run;
  if (!context->ownerCurrent(owner)) co_return false;
  const bool cleared = co_await context->api->clearWatchHistory(owner);
  if (!cleared || !context->ownerCurrent(owner)) co_return false;
  co_await loadPending(context, state, owner);
  if (!context->ownerCurrent(owner)) co_return false;
  state->pendingHistory.clear();
  co_await persistPending(context, state, owner);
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
