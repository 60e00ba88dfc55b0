// The shared state of CloudSyncService's coroutines; private to this folder.
#pragma once

#include <qcoro/qcorotask.h>

#include <QString>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/services/sync/cloud_sync_service.h"
#include "platform/async/alive_token.h"
#include "platform/async/completion.h"
#include "platform/async/serial_queue.h"
#include "platform/async/single_flight.h"
#include "platform/core/json.h"

namespace vorn {

// What the service's coroutines share. They keep it alive while they run;
// the pointers are used only while `alive` holds.
struct CloudSyncService::Context {
  DesktopPreferences* preferences = nullptr;
  AuthService* auth = nullptr;
  ApiService* api = nullptr;
  LocalWatchHistory* history = nullptr;
  // Player window: the way to the main window, which alone writes the
  // pending uploads. Null in the main window.
  HistoryRelay* relay = nullptr;
  CloudSyncSettings settings;
  platform::AliveToken alive;

  std::chrono::system_clock::time_point now() const { return settings.clock(); }
  bool hasAccessToken() const;
  // The service is alive and the owner's session is still the current one.
  bool ownerCurrent(const AuthSession& owner) const;
  // Fails with StateError once the service is gone.
  void requireAlive() const;
};

// One account's synchronisation state in this window.
struct CloudSyncService::SyncState {
  platform::SerialQueue historyQueue;
  platform::SerialQueue favoritesQueue;
  platform::SerialQueue statisticsQueue;
  platform::SingleFlight<void> pendingUpload;
  platform::SingleFlight<bool> historySync;
  std::optional<std::chrono::system_clock::time_point> lastHistoryFlush;
  std::optional<std::chrono::system_clock::time_point> lastFavoritesFlush;
};

namespace cloud_sync {

using ContextPtr = std::shared_ptr<CloudSyncService::Context>;
using StatePtr = std::shared_ptr<CloudSyncService::SyncState>;

// The owner's preference key of a prefix ("cloud_favorites", …).
std::string accountKey(const AuthSession& owner, const char* prefix);

// Access token, switch, owner (reloaded from the store), in this order.
QCoro::Task<bool> passesGate(ContextPtr context, AuthSession owner);
QCoro::Task<bool> isSyncEnabled(ContextPtr context, AuthSession owner);

// History (cloud_sync_history.cpp).
QCoro::Task<bool> queueWatchHistoryItem(ContextPtr context, StatePtr state,
                                        HistoryEntryFields entry, AuthSession owner);
QCoro::Task<void> addWatchHistoryItem(ContextPtr context, StatePtr state,
                                      HistoryEntryFields entry, AuthSession owner);
QCoro::Task<void> uploadPendingWatchHistory(ContextPtr context, StatePtr state, AuthSession owner);
QCoro::Task<bool> syncWatchHistory(ContextPtr context, StatePtr state, AuthSession owner);
QCoro::Task<vorn::Json> getHistory(ContextPtr context, StatePtr state, AuthSession owner);
QCoro::Task<bool> deleteWatchHistoryItem(ContextPtr context, StatePtr state, QString videoId,
                                         AuthSession owner);
QCoro::Task<bool> clearWatchHistory(ContextPtr context, StatePtr state, AuthSession owner);
// Main window: an item the player window handed over, and the upload it asks for.
QCoro::Task<bool> acceptUploadItem(ContextPtr context, vorn::Json item, AuthSession owner);
QCoro::Task<void> uploadOnRequest(ContextPtr context, StatePtr state, AuthSession owner);

// Favourites and statistics (cloud_sync_favorites.cpp).
QCoro::Task<vorn::Json> getFavorites(ContextPtr context, AuthSession owner);
QCoro::Task<bool> syncFavorites(ContextPtr context, StatePtr state, AuthSession owner);
QCoro::Task<bool> addFavorite(ContextPtr context, StatePtr state, AuthSession owner,
                              QString videoId, QString title, QString cover, QString typeName);
QCoro::Task<bool> removeFavorite(ContextPtr context, StatePtr state, AuthSession owner,
                                 QString videoId);
QCoro::Task<bool> syncWatchStatistics(ContextPtr context, StatePtr state, AuthSession owner);

}  // namespace cloud_sync
}  // namespace vorn
