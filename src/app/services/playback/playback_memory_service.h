#pragma once

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QSet>
#include <QString>
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "app/services/playback/history_entries.h"
#include "app/services/playback/local_watch_history.h"
#include "app/services/preferences/shared_preferences.h"
#include "app/services/session/auth_session.h"
#include "platform/async/lifetime_guard.h"
#include "platform/core/json_fwd.h"

namespace vorn {

class AuthService;
class DesktopPreferences;
class HistoryRelay;

// Where each video was left, per account ("guest" included): resume
// positions per source and episode, the last source and episode played, and
// the local watch history (at most 100 entries, newest first). All of it
// lives in the preference store under "playback_memory_" + the account
// (encoded) + "_" + a suffix.
//
// Every operation belongs to an owner and first checks that the store it
// has just read belongs to that owner: the owner is the window's current
// session, and the store's credentials give its account and record its
// session id ("legacy" when none). When not, reads give empty values and
// writes write nothing, without an error.
//
// Positions and last-played values are owner-aware preference writes
// (relayed in the player window). History changes are applied by the main
// window only, each as one step of the preference write queue, after which
// historyVersion grows; the player window relays them (HistoryRelay).
//
// One object per window. Coroutines fail with StateError once it is gone.
class PlaybackMemoryService : public QObject, public LocalWatchHistory {
  Q_OBJECT

 public:
  using Clock = std::function<std::chrono::system_clock::time_point()>;

  struct LastPlayed {
    qint64 sourceIndex = 0;
    qint64 episodeIndex = 0;
    bool operator==(const LastPlayed&) const = default;
  };

  // The main window passes no relay; the player window its relay to the
  // main window. All must outlive the service. The clock stamps "watchedAt".
  PlaybackMemoryService(DesktopPreferences& preferences, AuthService& auth,
                        HistoryRelay* relay = nullptr, Clock clock = {},
                        QObject* parent = nullptr);
  ~PlaybackMemoryService() override;

  bool playerWindowMode() const { return relay_ != nullptr; }

  // The history's change counter; only the main window's history operations
  // raise it.
  int historyVersion() const { return historyVersion_; }

  QCoro::Task<void> savePlayPosition(QString videoId, qint64 sourceIndex, qint64 episodeIndex,
                                     qint64 positionMs, AuthSession owner);
  // 0 when none is stored.
  QCoro::Task<qint64> getPlayPosition(QString videoId, qint64 sourceIndex, qint64 episodeIndex,
                                      AuthSession owner);
  QCoro::Task<void> clearPlayPosition(QString videoId, qint64 sourceIndex, qint64 episodeIndex,
                                      AuthSession owner);
  QCoro::Task<void> saveLastPlayedInfo(QString videoId, qint64 sourceIndex, qint64 episodeIndex,
                                       AuthSession owner);
  // The last source played and its last episode; 0 for what is not stored.
  QCoro::Task<LastPlayed> getLastPlayedInfo(QString videoId, AuthSession owner);

  // Puts the video's entry at the front (one entry per video, at most 100).
  // Fails with "历史删除标记保存失败" or "历史记录保存失败" when the store
  // cannot write; in the player window with the relay's failure.
  QCoro::Task<void> addToHistory(HistoryEntryFields entry, AuthSession owner);
  // Fails with "历史记录保存失败", or when the stored list is not a JSON list.
  QCoro::Task<void> removeHistoryItem(QString videoId, AuthSession owner) override;
  // Positions and last-played values stay. Fails with "历史记录删除失败".
  QCoro::Task<void> clearHistory(AuthSession owner) override;
  // Entries that are not maps are left out.
  QCoro::Task<vorn::Json> getHistory(std::optional<AuthSession> owner = {}) override;
  // The player window fails with StateError "播放窗口不能直接合并历史记录".
  QCoro::Task<void> mergeHistorySnapshot(std::map<QString, std::string> baseline,
                                         vorn::Json remoteItems, AuthSession owner,
                                         QSet<QString> pendingVideoIds) override;

  // The owner's preference key of a suffix ("history_items", …).
  static std::string key(const AuthSession& owner, const QString& suffix);

 signals:
  void historyVersionChanged(int version);

 private:
  bool ownsStore(const SharedPreferences& store, const AuthSession& owner) const;
  // A fresh view of the store, when it belongs to the owner.
  QCoro::Task<std::optional<SharedPreferences>> ownedView(AuthSession owner);
  void raiseHistoryVersion();

  DesktopPreferences& preferences_;
  AuthService& auth_;
  HistoryRelay* relay_;
  Clock clock_;
  int historyVersion_ = 0;

  // Last member: its tokens end before anything else of the service.
  platform::LifetimeGuard lifetime_;
};

}  // namespace vorn
