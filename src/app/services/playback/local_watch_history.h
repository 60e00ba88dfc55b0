#pragma once

#include <qcoro/qcorotask.h>

#include <QSet>
#include <QString>
#include <map>
#include <optional>
#include <string>

#include "app/services/session/auth_session.h"
#include "platform/core/json_fwd.h"

namespace vorn {

// What the cloud synchronisation uses of the local watch history
// (PlaybackMemoryService). Every operation belongs to an owner and does
// nothing for an owner whose session no longer owns the store.
class LocalWatchHistory {
 public:
  virtual ~LocalWatchHistory() = default;

  // The owner's entries (a JSON list of maps), newest first; the current
  // session's without an owner.
  virtual QCoro::Task<vorn::Json> getHistory(std::optional<AuthSession> owner = {}) = 0;
  virtual QCoro::Task<void> removeHistoryItem(QString videoId, AuthSession owner) = 0;
  virtual QCoro::Task<void> clearHistory(AuthSession owner) = 0;
  // Main window: replaces the owner's history with its merge with the
  // server's entries. `baseline` maps each video id to the JSON text of its
  // entry as read when the synchronisation began.
  virtual QCoro::Task<void> mergeHistorySnapshot(std::map<QString, std::string> baseline,
                                                 vorn::Json remoteItems, AuthSession owner,
                                                 QSet<QString> pendingVideoIds) = 0;
};

}  // namespace vorn
