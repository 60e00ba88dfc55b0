#pragma once

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>
#include <map>
#include "platform/core/json.h"
#include <optional>
#include <variant>

namespace vorn::testing {

class ServiceClock;
class ServiceEvents;

// Each account's synchronised data: watch history, favourites (removed ones
// kept as tombstones) and watch statistics. Changes are announced through
// the service events.
class SyncStore {
 public:
  using Json = vorn::Json;

  // Ways to misbehave, for tests of the client.
  struct Faults {
    // Every history page is the first one, whatever "page" asks for.
    bool historyIgnoresPage = false;
    // Uploads of these "vodId"s are refused.
    QSet<QString> refusedHistoryUploads;
    // This history page is answered with HTTP 500.
    std::optional<qint64> failingHistoryPage;
  };

  SyncStore(const ServiceClock& clock, const ServiceEvents& events);

  // A user's data from the catalogue file: {"history": [upload items],
  // "favorites": [entries, tombstones included], "statistics":
  // {"totalWatchSeconds", "uniqueVideoIds"}}.
  void seed(qint64 userId, const Json& data);
  // Drops everything stored for the user, seeded data included.
  void forget(qint64 userId) { users_.erase(userId); }

  Faults& faults() { return faults_; }

  // Watch history, newest "lastWatchTime" first.
  // {"items", "page", "page_size", "total", "has_more"}.
  Json historyPage(qint64 userId, qint64 page, qint64 pageSize) const;
  // Stores the entry under its "vodId"; an older "lastWatchTime" than the
  // stored one leaves the stored entry. Gives the refusal text, or none.
  std::optional<QString> putHistory(qint64 userId, const Json& item);
  void removeHistory(qint64 userId, const QString& vodId);
  void clearHistory(qint64 userId);
  QList<Json> history(qint64 userId) const;

  // Favourites, latest operation first; tombstones only when asked for.
  // {"items", "page", "page_size", "total", "has_more"}.
  Json favouritesPage(qint64 userId, qint64 page, qint64 pageSize, bool includeDeleted) const;
  // Merges entries: per id the latest operation wins, a removal on a tie.
  // Gives the number of entries taken, or the refusal text.
  std::variant<int, QString> mergeFavourites(qint64 userId, const Json& items);
  std::optional<QString> removeFavourite(qint64 userId, const Json& removal);
  QList<Json> favourites(qint64 userId) const;

  // {"totalWatchSeconds", "uniqueVideoIds", "updated_at"}.
  Json statistics(qint64 userId) const;
  // The larger total wins; the ids are joined.
  std::optional<QString> mergeStatistics(qint64 userId, const Json& upload);

 private:
  struct Statistics {
    qint64 totalSeconds = 0;
    QStringList videoIds;
    QDateTime updatedAt;
  };
  struct UserData {
    std::map<QString, Json> history;
    std::map<QString, Json> favourites;
    Statistics statistics;
  };

  UserData& data(qint64 userId);
  const UserData* find(qint64 userId) const;
  bool mergeFavourite(UserData& data, const Json& entry);

  const ServiceClock& clock_;
  const ServiceEvents& events_;
  std::map<qint64, UserData> users_;
  Faults faults_;
};

}  // namespace vorn::testing
