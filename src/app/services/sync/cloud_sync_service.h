#pragma once

#include <qcoro/qcorotask.h>

#include <QString>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "app/services/playback/history_entries.h"
#include "app/services/session/auth_session.h"
#include "platform/async/lifetime_guard.h"
#include "platform/core/json_fwd.h"

class QTimer;

namespace vorn {

class ApiService;
class AuthService;
class DesktopPreferences;
class HistoryRelay;
class LocalWatchHistory;

// How CloudSyncService paces itself and tells time.
struct CloudSyncSettings {
  // The full synchronisation's period after startPeriodicSync.
  std::chrono::milliseconds periodicInterval = std::chrono::seconds(300);
  // flushWatchHistory and flushFavorites run at most once per this many
  // whole seconds.
  std::chrono::seconds flushSpacing{5};
  // Times of queued items, favourite operations, the last synchronisation
  // and flushes; the system clock by default.
  std::function<std::chrono::system_clock::time_point()> clock;
};

// Keeps a signed-in user's watch history, favourites and watch statistics in
// step with the service, per account, in this window.
//
// Each account has a state that lives as long as the window (never removed,
// not even at sign-out): three serial queues (history, favourites,
// statistics work), the history entries waiting for upload (newest first,
// one per video, stored under "cloud_pending_history_items_<account>"), and
// single flights for the upload run and the history synchronisation, so
// overlapping triggers share one run.
//
// The main window alone writes the pending list, each change one step of the
// preference write queue that reads the list and writes it back; the player
// window hands it items and upload requests over the window channel (its
// history relay), in the order it makes them. The main window also keeps the
// ids the service is known to have had ("cloud_history_known_ids_<account>":
// the ids of the last history read, plus each upload taken since), so that a
// synchronisation drops an untouched local entry the service lacks only when
// the service had it: a deletion made elsewhere. An entry that never reached
// the service stays, and a pending item wins in every case.
//
// The gate of the synchronisations, in this order: an access token is held
// in this window; the account's switch "cloud_sync_enabled_<account>" is not
// false; the owner is current. After every wait the owner is checked again:
// once its session is gone the operation stops with false and writes nothing.
// Synchronisations turn every failure into false; failures of the store and
// of the local history reach the callers of queueing, adding, uploading,
// deleting, clearing and the full synchronisation.
//
// One object per window; work still running when it goes finds its token
// dead and touches nothing.
class CloudSyncService {
 public:
  struct Dependencies {
    DesktopPreferences* preferences = nullptr;
    AuthService* auth = nullptr;
    ApiService* api = nullptr;
    LocalWatchHistory* history = nullptr;
    // The player window's way to the main window; null in the main window.
    HistoryRelay* relay = nullptr;
  };

  // Each dependency must outlive the service.
  explicit CloudSyncService(Dependencies dependencies, CloudSyncSettings settings = {});
  ~CloudSyncService();

  CloudSyncService(const CloudSyncService&) = delete;
  CloudSyncService& operator=(const CloudSyncService&) = delete;

  // The account's switch; true when not stored.
  QCoro::Task<bool> isSyncEnabled(AuthSession owner);

  // ---- watch history ----
  // Queues the entry for upload, replacing the video's earlier item; needs
  // an access token, a current owner and a position or duration above 0.
  // Gives whether it was queued and the owner is still current.
  QCoro::Task<bool> queueWatchHistoryItem(HistoryEntryFields entry, AuthSession owner);
  // Queues the entry, then uploads what is pending.
  QCoro::Task<void> addWatchHistoryItem(HistoryEntryFields entry, AuthSession owner);
  // Uploads what is pending (gate first).
  QCoro::Task<void> uploadPendingWatchHistory(AuthSession owner);
  // Uploads what is pending, fetches the service's history and merges it
  // into the local history. True when that worked and nothing is left
  // pending. Calls while one runs for the account share its result.
  QCoro::Task<bool> syncWatchHistory(std::optional<AuthSession> owner = {});
  // The current session's local history after a synchronisation (its
  // result ignored); empty once the session changed.
  QCoro::Task<vorn::Json> getHistory();
  // Removes the entry on the service (after uploading what is pending) and
  // locally. Without an access token only locally, giving true.
  QCoro::Task<bool> deleteWatchHistoryItem(QString videoId);
  // The same for the whole history.
  QCoro::Task<bool> clearWatchHistory();

  // Main window, for the player window's history relay: puts the item at the
  // front of the owner's pending list (replacing the video's earlier item)
  // without waiting behind the history work; gives whether it was queued and
  // the owner is still current. And the upload it asks for, started here and
  // not waited for.
  QCoro::Task<bool> acceptUploadItem(vorn::Json item, AuthSession owner);
  void startUpload(AuthSession owner);

  // Ends with the service (for handlers that may outlive it).
  platform::AliveToken aliveToken() const { return lifetime_.token(); }

  // ---- favourites and statistics ----
  // The current account's stored favourites, tombstones included (a JSON
  // list of maps). Fails with FormatError when the stored text is not a list.
  QCoro::Task<vorn::Json> getFavorites();
  // Merges the service's favourites with the stored ones by operation time,
  // stores the result and uploads it (unless empty).
  QCoro::Task<bool> syncFavorites(std::optional<AuthSession> owner = {});
  // True when the service accepted the change and it was stored locally.
  QCoro::Task<bool> addFavorite(QString videoId, QString title, QString cover, QString typeName);
  QCoro::Task<bool> removeFavorite(QString videoId);
  // Larger total and union of the videos, stored and uploaded.
  QCoro::Task<bool> syncWatchStatistics(std::optional<AuthSession> owner = {});

  // History, favourites and statistics one after another for the current
  // session; when all three succeeded, writes the local time to
  // "cloud_last_sync_time_<account>". True when all three succeeded.
  QCoro::Task<bool> fullSync();

  // A history synchronisation at once, then fullSync every periodicInterval.
  // One timer per window: a new start replaces it.
  void startPeriodicSync();
  void stopPeriodicSync();
  bool periodicSyncRunning() const;

  // What the notification socket runs on change messages: a history
  // (favourites) synchronisation for the current session, unless one was
  // started by a flush less than flushSpacing whole seconds ago.
  QCoro::Task<void> flushWatchHistory();
  QCoro::Task<void> flushFavorites();

  struct Context;
  struct SyncState;

 private:
  std::shared_ptr<SyncState> stateFor(const QString& account);

  std::shared_ptr<Context> context_;
  std::map<QString, std::shared_ptr<SyncState>> states_;
  std::unique_ptr<QTimer> periodicTimer_;

  // Last member: its tokens end before anything else of the service.
  platform::LifetimeGuard lifetime_;
};

}  // namespace vorn
