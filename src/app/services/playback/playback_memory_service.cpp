#include "app/services/playback/playback_memory_service.h"

#include <utility>
#include <vector>

#include "app/services/playback/history_relay.h"
#include "app/services/playback/store_step_view.h"
#include "app/services/preferences/desktop_preferences.h"
#include "app/services/preferences/main_preference_store.h"
#include "app/services/session/auth_service.h"
#include "platform/core/errors.h"
#include "platform/core/json.h"
#include "platform/core/json_parse.h"

namespace vorn {

using Json = vorn::Json;
using platform::AliveToken;

namespace {

const QString kHistoryItems = QStringLiteral("history_items");
const QString kHistoryDeleted = QStringLiteral("history_deleted");

void requireMemoryAlive(const AliveToken& alive) {
  platform::requireAlive(alive, "the window's playback memory is gone");
}

template <class T>
QCoro::Task<T> ready(T value) {
  co_return value;
}

QString positionSuffix(const QString& videoId, qint64 sourceIndex, qint64 episodeIndex) {
  return QStringLiteral("position_%1_%2_%3").arg(videoId).arg(sourceIndex).arg(episodeIndex);
}

QString sourceSuffix(const QString& videoId) { return QStringLiteral("source_") + videoId; }

QString episodeSuffix(const QString& videoId, qint64 sourceIndex) {
  return QStringLiteral("episode_%1_%2").arg(videoId).arg(sourceIndex);
}

bool ownsStore(const AuthService& auth, const SharedPreferences& store,
               const AuthSession& owner) {
  return auth.isCurrent(owner) && auth.matchesPreferences(owner, store);
}

// The stored list, read leniently: nothing stored, or a value that is not a
// JSON list, is an empty list.
std::vector<Json> lenientList(const std::optional<Json>& stored) {
  if (!stored || !stored->is_string()) return {};
  const auto list = history_entries::decodeList(QString::fromStdString(stored->get<std::string>()));
  return list ? history_entries::objectElements(*list) : std::vector<Json>{};
}

// The stored list, read strictly: anything but the text of a JSON list fails.
Json strictList(const Json& stored) {
  std::optional<Json> list;
  if (stored.is_string()) {
    list = history_entries::decodeList(QString::fromStdString(stored.get<std::string>()));
  }
  if (!list) throw platform::FormatError("历史记录格式无效");
  return std::move(*list);
}

Json entryListOf(const std::vector<Json>& entries) {
  Json list = Json::array();
  for (const Json& entry : entries) list.push_back(entry);
  return list;
}

// The file is written when the update's step ends; a failed write fails the
// update with the failure named by its first write.
void writeText(MainPreferenceStore& store, const std::string& key, const Json& value,
               const char* failure) {
  store.set(key, Json(value.dump()), QString::fromUtf8(failure));
}

// Adding an entry removes the video's deletion mark.
void removeDeletionMark(MainPreferenceStore& store, const std::string& key,
                        const QString& videoId) {
  const std::optional<Json> stored = store.get(key);
  Json marks = Json::object();
  if (stored) {
    if (stored->is_string()) {
      marks = tryParseJson(stored->get_ref<const std::string&>()).value_or(Json());
    } else {
      marks = Json();
    }
    if (!marks.is_object()) throw platform::FormatError("历史删除标记格式无效");
  }
  if (marks.erase(videoId.toStdString()) == 0) return;  // nothing to write
  writeText(store, key, marks, "历史删除标记保存失败");
}

bool addInStore(const AuthService& auth, MainPreferenceStore& store,
                const HistoryEntryFields& fields, const AuthSession& owner, qint64 nowMs) {
  if (!ownsStore(auth, storeStepView(store), owner)) return false;
  const std::string listKey = PlaybackMemoryService::key(owner, kHistoryItems);
  std::vector<Json> entries = lenientList(store.get(listKey));
  removeDeletionMark(store, PlaybackMemoryService::key(owner, kHistoryDeleted), fields.videoId);
  entries = history_entries::withAddedEntry(std::move(entries), fields, nowMs);
  writeText(store, listKey, entryListOf(entries), "历史记录保存失败");
  return true;
}

bool removeInStore(const AuthService& auth, MainPreferenceStore& store, const QString& videoId,
                   const AuthSession& owner) {
  if (!ownsStore(auth, storeStepView(store), owner)) return false;
  const std::string listKey = PlaybackMemoryService::key(owner, kHistoryItems);
  const std::optional<Json> stored = store.get(listKey);
  if (!stored) return true;
  const Json list = strictList(*stored);
  std::vector<Json> kept;
  for (const Json& element : list) {
    // Elements that are no entries go with the write.
    if (element.is_object() && history_entries::memberText(element, "videoId") != videoId) {
      kept.push_back(element);
    }
  }
  if (kept.size() != list.size()) writeText(store, listKey, entryListOf(kept), "历史记录保存失败");
  return true;
}

bool clearInStore(const AuthService& auth, MainPreferenceStore& store, const AuthSession& owner) {
  if (!ownsStore(auth, storeStepView(store), owner)) return false;
  store.remove(PlaybackMemoryService::key(owner, kHistoryItems),
               QStringLiteral("历史记录删除失败"));
  return true;
}

struct SnapshotMerge {
  std::map<QString, std::string> baseline;
  Json remoteItems;
  QSet<QString> pendingVideoIds;
};

bool mergeInStore(const AuthService& auth, MainPreferenceStore& store, const SnapshotMerge& merge,
                  const AuthSession& owner) {
  if (!ownsStore(auth, storeStepView(store), owner)) return false;
  const std::string listKey = PlaybackMemoryService::key(owner, kHistoryItems);
  const std::optional<Json> stored = store.get(listKey);
  const std::vector<Json> local =
      stored ? history_entries::objectElements(strictList(*stored)) : std::vector<Json>{};
  const std::vector<Json> merged =
      history_entries::mergedHistory(local, merge.baseline,
                                     history_entries::objectElements(merge.remoteItems),
                                     merge.pendingVideoIds);
  writeText(store, listKey, entryListOf(merged), "历史记录保存失败");
  return true;
}

using StoreStep = std::function<QCoro::Task<bool>(MainPreferenceStore&)>;

// A step of the main window's write queue that runs `edit` on the store
// while the service is alive.
template <class Edit>
StoreStep storeStep(AliveToken alive, Edit edit) {
  return [alive, edit = std::move(edit)](MainPreferenceStore& store) {
    if (!alive) return ready(false);
    return ready(edit(store));
  };
}

}  // namespace

PlaybackMemoryService::PlaybackMemoryService(DesktopPreferences& preferences, AuthService& auth,
                                             HistoryRelay* relay, Clock clock, QObject* parent)
    : QObject(parent),
      preferences_(preferences),
      auth_(auth),
      relay_(relay),
      clock_(clock ? std::move(clock) : Clock([] { return std::chrono::system_clock::now(); })) {}

PlaybackMemoryService::~PlaybackMemoryService() = default;

std::string PlaybackMemoryService::key(const AuthSession& owner, const QString& suffix) {
  return (owner.key(QStringLiteral("playback_memory")) + QLatin1Char('_') + suffix).toStdString();
}

bool PlaybackMemoryService::ownsStore(const SharedPreferences& store,
                                      const AuthSession& owner) const {
  return vorn::ownsStore(auth_, store, owner);
}

QCoro::Task<std::optional<SharedPreferences>> PlaybackMemoryService::ownedView(AuthSession owner) {
  const AliveToken alive = lifetime_.token();
  SharedPreferences view = co_await SharedPreferences::getInstance(preferences_);
  requireMemoryAlive(alive);
  if (!ownsStore(view, owner)) co_return std::nullopt;
  co_return view;
}

void PlaybackMemoryService::raiseHistoryVersion() {
  ++historyVersion_;
  emit historyVersionChanged(historyVersion_);
}

// ---- positions and last-played values ----

QCoro::Task<void> PlaybackMemoryService::savePlayPosition(QString videoId, qint64 sourceIndex,
                                                          qint64 episodeIndex, qint64 positionMs,
                                                          AuthSession owner) {
  const AliveToken alive = lifetime_.token();
  const auto view = co_await ownedView(owner);
  requireMemoryAlive(alive);
  if (!view) co_return;
  co_await preferences_.set(key(owner, positionSuffix(videoId, sourceIndex, episodeIndex)),
                            Json(positionMs), owner);
}

QCoro::Task<qint64> PlaybackMemoryService::getPlayPosition(QString videoId, qint64 sourceIndex,
                                                           qint64 episodeIndex, AuthSession owner) {
  const auto view = co_await ownedView(owner);
  if (!view) co_return 0;
  const auto stored = view->get(key(owner, positionSuffix(videoId, sourceIndex, episodeIndex)));
  co_return stored ? history_entries::readInteger(*stored) : 0;
}

QCoro::Task<void> PlaybackMemoryService::clearPlayPosition(QString videoId, qint64 sourceIndex,
                                                           qint64 episodeIndex,
                                                           AuthSession owner) {
  const AliveToken alive = lifetime_.token();
  const auto view = co_await ownedView(owner);
  requireMemoryAlive(alive);
  if (!view) co_return;
  co_await preferences_.remove(key(owner, positionSuffix(videoId, sourceIndex, episodeIndex)),
                               owner);
}

QCoro::Task<void> PlaybackMemoryService::saveLastPlayedInfo(QString videoId, qint64 sourceIndex,
                                                            qint64 episodeIndex,
                                                            AuthSession owner) {
  const AliveToken alive = lifetime_.token();
  const auto view = co_await ownedView(owner);
  requireMemoryAlive(alive);
  if (!view) co_return;
  co_await preferences_.set(key(owner, sourceSuffix(videoId)), Json(sourceIndex), owner);
  requireMemoryAlive(alive);
  co_await preferences_.set(key(owner, episodeSuffix(videoId, sourceIndex)), Json(episodeIndex),
                            owner);
}

QCoro::Task<PlaybackMemoryService::LastPlayed> PlaybackMemoryService::getLastPlayedInfo(
    QString videoId, AuthSession owner) {
  const auto view = co_await ownedView(owner);
  LastPlayed last;
  if (!view) co_return last;
  if (const auto source = view->get(key(owner, sourceSuffix(videoId)))) {
    last.sourceIndex = history_entries::readInteger(*source);
  }
  if (const auto episode = view->get(key(owner, episodeSuffix(videoId, last.sourceIndex)))) {
    last.episodeIndex = history_entries::readInteger(*episode);
  }
  co_return last;
}

// ---- history ----

QCoro::Task<void> PlaybackMemoryService::addToHistory(HistoryEntryFields entry,
                                                      AuthSession owner) {
  if (relay_) {
    QCoro::Task<void> relayed = relay_->pushHistoryItem(history_entries::relayItem(entry), owner);
    co_await relayed;
    co_return;
  }
  const AliveToken alive = lifetime_.token();
  const qint64 nowMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                           clock_().time_since_epoch())
                           .count();
  StoreStep step = storeStep(alive, [auth = &auth_, entry, owner, nowMs](MainPreferenceStore& store) {
    return addInStore(*auth, store, entry, owner, nowMs);
  });
  const bool added = co_await preferences_.update<bool>(std::move(step));
  if (added && alive) raiseHistoryVersion();
}

QCoro::Task<void> PlaybackMemoryService::removeHistoryItem(QString videoId, AuthSession owner) {
  if (relay_) {
    QCoro::Task<void> relayed = relay_->removeHistoryItem(videoId, owner);
    co_await relayed;
    co_return;
  }
  const AliveToken alive = lifetime_.token();
  StoreStep step = storeStep(alive, [auth = &auth_, videoId, owner](MainPreferenceStore& store) {
    return removeInStore(*auth, store, videoId, owner);
  });
  co_await preferences_.update<bool>(std::move(step));
  if (alive && auth_.isSessionCurrent(owner)) raiseHistoryVersion();
}

QCoro::Task<void> PlaybackMemoryService::clearHistory(AuthSession owner) {
  if (relay_) {
    QCoro::Task<void> relayed = relay_->clearHistory(owner);
    co_await relayed;
    co_return;
  }
  const AliveToken alive = lifetime_.token();
  StoreStep step = storeStep(alive, [auth = &auth_, owner](MainPreferenceStore& store) {
    return clearInStore(*auth, store, owner);
  });
  const bool cleared = co_await preferences_.update<bool>(std::move(step));
  if (cleared && alive && auth_.isSessionCurrent(owner)) raiseHistoryVersion();
}

QCoro::Task<Json> PlaybackMemoryService::getHistory(std::optional<AuthSession> owner) {
  const AuthSession reader = owner.value_or(auth_.currentSession());
  const auto view = co_await ownedView(reader);
  if (!view) co_return Json::array();
  std::vector<Json> entries = lenientList(view->get(key(reader, kHistoryItems)));
  history_entries::sortNewestFirst(entries);
  co_return entryListOf(entries);
}

QCoro::Task<void> PlaybackMemoryService::mergeHistorySnapshot(
    std::map<QString, std::string> baseline, Json remoteItems, AuthSession owner,
    QSet<QString> pendingVideoIds) {
  if (relay_) throw platform::StateError("播放窗口不能直接合并历史记录");
  const AliveToken alive = lifetime_.token();
  SnapshotMerge merge{std::move(baseline), std::move(remoteItems), std::move(pendingVideoIds)};
  StoreStep step = storeStep(alive, [auth = &auth_, merge = std::move(merge),
                                     owner](MainPreferenceStore& store) {
    return mergeInStore(*auth, store, merge, owner);
  });
  co_await preferences_.update<bool>(std::move(step));
  if (alive && auth_.isSessionCurrent(owner)) raiseHistoryVersion();
}

}  // namespace vorn
