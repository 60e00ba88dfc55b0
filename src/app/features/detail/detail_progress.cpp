// Where the user is in a video: resume positions, last-played values, the
// local and cloud history and the watched episodes, saved through the
// page's serial save queue for the session each save belongs to.
#include <QLabel>

#include "app/features/detail/detail_layout.h"
#include "app/features/detail/detail_rules.h"
#include "app/features/detail/detail_screen.h"
#include "app/features/player/resume_position.h"
#include "app/services/playback/playback_memory_service.h"
#include "app/services/preferences/shared_preferences.h"
#include "app/services/session/auth_service.h"
#include "app/services/sync/cloud_sync_service.h"

namespace vorn {

using platform::AliveToken;
using namespace detail_rules;

namespace {

// A queued save may start after its page is gone: the page is touched only
// while it is alive.
QCoro::Task<void> runSaveIfPageAlive(AliveToken alive, std::function<QCoro::Task<void>()> operation) {
  if (!alive) co_return;
  co_await operation();
}

std::function<QCoro::Task<void>()> guardedSave(AliveToken alive,
                                           std::function<QCoro::Task<void>()> operation) {
  return [alive, operation = std::move(operation)]() { return runSaveIfPageAlive(alive, operation); };
}

constexpr std::int64_t kNearStartMs = 5000;
constexpr std::int64_t kPendingResumeSlackMs = 15000;
constexpr auto kPositionSaveSpacing = std::chrono::seconds(10);

QString firstText(const Json& detail, std::initializer_list<const char*> detailKeys,
                  const Json& video, std::initializer_list<const char*> videoKeys) {
  if (const auto value = firstPresent(detail, detailKeys)) return textOf(*value);
  if (const auto value = firstPresent(video, videoKeys)) return textOf(*value);
  return {};
}

QString episodeTitleOf(const Json& episode) {
  const auto title = firstPresent(episode, {"name", "title"});
  return title ? textOf(*title) : QString();
}

bool nearStartOrEnd(std::int64_t positionMs, std::int64_t durationMs) {
  return !positionResumes(positionMs, durationMs);
}

QString positionKey(const AuthSession& owner, const QString& videoId, std::int64_t sourceIndex,
                    std::int64_t episodeIndex) {
  return owner.account + u'/' + videoId + u'/' + QString::number(sourceIndex) + u'/' +
         QString::number(episodeIndex);
}

}  // namespace

struct DetailScreen::HistoryValues {
  QString title;
  QString poster;
  QString type;
  QString sourceCode;
};

DetailScreen::HistoryValues DetailScreen::historyValues(std::int64_t sourceIndex) const {
  const Json detail = state_.detail.value_or(Json::object());
  HistoryValues values;
  values.title = firstText(detail, {"vod_name", "title"}, video_, {"vod_name", "title"});
  values.poster = firstText(detail, {"vod_pic", "poster"}, video_, {"vod_pic", "poster"});
  values.type = firstText(detail, {"type_name", "type"}, video_, {"type"});
  if (sourceIndex >= 0 && sourceIndex < static_cast<std::int64_t>(state_.playSources.size())) {
    values.sourceCode = sourceCodeFromSource(state_.playSources[sourceIndex]);
  }
  return values;
}

QCoro::Task<void> DetailScreen::whenSavesIdle() {
  auto idle = saveQueue_.whenIdle();
  co_await std::move(idle);
}

QCoro::Task<void> DetailScreen::runSaveAction(SaveAction action, AuthSession owner) {
  const AliveToken alive = lifetime_.token();
  // The services a save uses may have gone with the window after the page.
  if (!alive) co_return;
  auto check = stillCurrent(owner);
  const bool current = co_await std::move(check);
  if (!alive || !current) co_return;
  auto run = action(owner);
  co_await std::move(run);
}

QCoro::Task<void> DetailScreen::enqueuePlaybackSave(SaveAction action,
                                                    std::optional<AuthSession> owner) {
  const AuthSession saveOwner = owner ? *owner : ownerOrCurrent();
  std::function<QCoro::Task<void>()> operation = [this, action, saveOwner]() {
    return runSaveAction(action, saveOwner);
  };
  try {
    auto queued = saveQueue_.run<void>(guardedSave(lifetime_.token(), std::move(operation)));
    co_await std::move(queued);
  } catch (...) {
    // A failed save is dropped here; the queue goes on.
  }
}

QCoro::Task<void> DetailScreen::saveCurrentPlaybackState(std::optional<AuthSession> playbackOwner) {
  const QString id = getVideoId();
  const std::int64_t episodeIndex = state_.currentEpisodeIndex;
  if (episodeIndex < 0 || id.isEmpty()) co_return;
  // A selection whose media has not opened, or one the owner did not choose, is not saved.
  if (state_.progressRecording != DetailScreenState::ProgressRecording::recorded) co_return;
  const std::int64_t sourceIndex = state_.currentSourceIndex;
  const std::int64_t rawPosition =
      state_.currentPositionMs < 1 ? state_.lastSavedPositionMs : state_.currentPositionMs;
  const std::int64_t resumePosition =
      nearStartOrEnd(rawPosition, state_.currentDurationMs) ? 0 : rawPosition;
  const AuthSession owner = playbackOwner ? *playbackOwner : ownerOrCurrent();
  std::function<QCoro::Task<void>()> operation = [this, id, sourceIndex, episodeIndex, rawPosition,
                                                  resumePosition, owner]() {
    return saveStateTask(id, sourceIndex, episodeIndex, rawPosition, resumePosition, owner);
  };
  auto queued = saveQueue_.run<void>(guardedSave(lifetime_.token(), std::move(operation)));
  co_await std::move(queued);
}

QCoro::Task<void> DetailScreen::saveStateTask(QString id, std::int64_t sourceIndex,
                                              std::int64_t episodeIndex, std::int64_t rawPosition,
                                              std::int64_t resumePosition, AuthSession owner) {
  const AliveToken alive = lifetime_.token();
  if (!alive) co_return;
  auto check = stillCurrent(owner);
  const bool current = co_await std::move(check);
  if (!alive || !current) co_return;
  PlaybackMemoryService* memory = services_.playbackMemory;
  auto lastPlayed = memory->saveLastPlayedInfo(id, sourceIndex, episodeIndex, owner);
  co_await std::move(lastPlayed);
  if (!alive) co_return;
  if (resumePosition > 0) {
    auto store = memory->savePlayPosition(id, sourceIndex, episodeIndex, resumePosition, owner);
    co_await std::move(store);
    if (!alive) co_return;
    clearedPositions_.remove(positionKey(owner, id, sourceIndex, episodeIndex));
  }
  const bool played = rawPosition > 0;
  auto history = updateHistoryWithPlayback(resumePosition > 0 ? resumePosition : rawPosition,
                                           episodeIndex, owner, sourceIndex, played, played);
  co_await std::move(history);
  if (!alive || !played) co_return;
  auto upload = services_.cloudSync->uploadPendingWatchHistory(owner);
  co_await std::move(upload);
}

QCoro::Task<void> DetailScreen::savePlaybackPosition(std::int64_t positionMs, AuthSession owner) {
  if (!services_.auth->isCurrent(owner) || positionMs <= 0) co_return;
  if (state_.resumePositionMs > kNearStartMs &&
      positionMs < state_.resumePositionMs - kPendingResumeSlackMs) {
    co_return;  // the resume seek has not happened yet
  }
  const QString id = getVideoId();
  const std::int64_t sourceIndex = state_.currentSourceIndex;
  const std::int64_t episodeIndex = state_.currentEpisodeIndex;
  if (nearStartOrEnd(positionMs, state_.currentDurationMs)) {
    // Reports come many times a second here: the stored position is removed
    // once, until a later save stores one again.
    const QString key = positionKey(owner, id, sourceIndex, episodeIndex);
    if (id.isEmpty() || clearedPositions_.contains(key)) co_return;
    clearedPositions_.insert(key);
    const AliveToken alive = lifetime_.token();
    try {
      auto clear = services_.playbackMemory->clearPlayPosition(id, sourceIndex, episodeIndex, owner);
      co_await std::move(clear);
    } catch (...) {
      if (alive) clearedPositions_.remove(key);
      throw;
    }
    co_return;
  }
  state_.currentPositionMs = positionMs;
  const auto at = now();
  if (state_.lastPositionSaveAt &&
      std::chrono::duration_cast<std::chrono::seconds>(at - *state_.lastPositionSaveAt) <
          kPositionSaveSpacing) {
    co_return;
  }
  state_.lastSavedPositionMs = positionMs;
  state_.lastPositionSaveAt = at;
  if (id.isEmpty()) co_return;
  SaveAction action = [this, id, sourceIndex, episodeIndex, positionMs](AuthSession saveOwner) {
    return positionSaveTask(id, sourceIndex, episodeIndex, positionMs, saveOwner);
  };
  auto queued = enqueuePlaybackSave(std::move(action), owner);
  co_await std::move(queued);
}

// The media's real duration leaves the resume point within its last 10 s or
// past its end (a stored point of a longer media): the player plays from the
// start, so the page waits for no resume seek, keeps no position from that
// point and removes it from the store.
void DetailScreen::dropResumePastEnd() {
  const std::int64_t dropped = state_.resumePositionMs;
  if (dropped <= 0 || !positionNearEnd(dropped, state_.currentDurationMs)) return;
  state_.resumePositionMs = 0;
  if (state_.currentPositionMs == dropped) state_.currentPositionMs = 0;
  if (state_.lastSavedPositionMs == dropped) state_.lastSavedPositionMs = 0;
  if (state_.progressRecording == DetailScreenState::ProgressRecording::recorded) {
    const QString id = getVideoId();
    const std::int64_t sourceIndex = state_.currentSourceIndex;
    const std::int64_t episodeIndex = state_.currentEpisodeIndex;
    SaveAction clear = [this, id, sourceIndex, episodeIndex](AuthSession owner) {
      clearedPositions_.insert(positionKey(owner, id, sourceIndex, episodeIndex));
      return services_.playbackMemory->clearPlayPosition(id, sourceIndex, episodeIndex, owner);
    };
    if (!id.isEmpty() && episodeIndex >= 0) {
      forget(enqueuePlaybackSave(std::move(clear)), "position clear");
    }
  }
  if (resumePillText_) {
    resumePillText_->setText(detail_layout::resumePillText(
        state_.currentPositionMs, episodeLabel(), state_.currentEpisodeIndex));
  }
}

QCoro::Task<void> DetailScreen::positionSaveTask(QString id, std::int64_t sourceIndex,
                                                 std::int64_t episodeIndex,
                                                 std::int64_t positionMs, AuthSession owner) {
  const AliveToken alive = lifetime_.token();
  auto store =
      services_.playbackMemory->savePlayPosition(id, sourceIndex, episodeIndex, positionMs, owner);
  co_await std::move(store);
  if (!alive) co_return;
  clearedPositions_.remove(positionKey(owner, id, sourceIndex, episodeIndex));
  auto history = updateHistoryWithPlayback(positionMs, episodeIndex, owner, sourceIndex, true, true);
  co_await std::move(history);
  if (!alive) co_return;
  auto upload = services_.cloudSync->uploadPendingWatchHistory(owner);
  co_await std::move(upload);
}

QCoro::Task<void> DetailScreen::updateHistoryWithPlayback(std::int64_t positionMs,
                                                          std::int64_t episodeIndex,
                                                          AuthSession owner,
                                                          std::int64_t sourceIndex, bool syncCloud,
                                                          bool queueCloudOnly) {
  const AliveToken alive = lifetime_.token();
  const QString id = getVideoId();
  if (!services_.auth->isCurrent(owner) || id.isEmpty()) co_return;
  const HistoryValues values = historyValues(sourceIndex);
  QString episodeTitle;
  if (sourceIndex >= 0 && sourceIndex < static_cast<std::int64_t>(state_.playSources.size())) {
    const auto episodes = firstPresent(state_.playSources[sourceIndex], {"episodes"});
    if (episodes && episodes->is_array() && episodeIndex >= 0 &&
        episodeIndex < static_cast<std::int64_t>(episodes->size()) &&
        (*episodes)[episodeIndex].is_object()) {
      episodeTitle = episodeTitleOf((*episodes)[episodeIndex]);
    }
  }
  HistoryEntryFields entry;
  entry.videoId = id;
  entry.title = values.title;
  entry.poster = values.poster;
  entry.type = values.type;
  entry.episodeTitle = episodeTitle;
  entry.sourceIndex = sourceIndex;
  entry.sourceCode = values.sourceCode;
  entry.episodeIndex = episodeIndex;
  entry.positionMs = positionMs;
  entry.durationMs = state_.currentDurationMs;
  CloudSyncService* cloud = services_.cloudSync;
  auto add = services_.playbackMemory->addToHistory(entry, owner);
  co_await std::move(add);
  if (!alive || !syncCloud) co_return;
  auto check = stillCurrent(owner);
  const bool current = co_await std::move(check);
  if (!alive || !current) co_return;
  entry.episodeTitle.reset();
  if (queueCloudOnly) {
    auto queue = cloud->queueWatchHistoryItem(entry, owner);
    co_await std::move(queue);
  } else {
    auto addCloud = cloud->addWatchHistoryItem(entry, owner);
    co_await std::move(addCloud);
  }
}

QCoro::Task<void> DetailScreen::recordPlayback(Json episode) {
  const QString id = getVideoId();
  if (id.isEmpty()) co_return;
  const std::int64_t sourceIndex = state_.currentSourceIndex;
  const HistoryValues values = historyValues(sourceIndex);
  HistoryEntryFields entry;
  entry.videoId = id;
  entry.title = values.title;
  entry.poster = values.poster;
  entry.type = values.type;
  entry.episodeTitle = episodeTitleOf(episode.is_object() ? episode : Json::object());
  entry.sourceIndex = sourceIndex;
  entry.sourceCode = values.sourceCode;
  entry.episodeIndex = state_.currentEpisodeIndex;
  entry.positionMs = state_.currentPositionMs;
  entry.durationMs = state_.currentDurationMs;
  const AuthSession owner = ownerOrCurrent();
  std::function<QCoro::Task<void>()> operation = [this, entry, owner]() {
    return recordTask(entry, owner);
  };
  auto queued = saveQueue_.run<void>(guardedSave(lifetime_.token(), std::move(operation)));
  co_await std::move(queued);
}

QCoro::Task<void> DetailScreen::recordTask(HistoryEntryFields entry, AuthSession owner) {
  const AliveToken alive = lifetime_.token();
  if (!alive) co_return;
  PlaybackMemoryService* memory = services_.playbackMemory;
  auto check = stillCurrent(owner);
  const bool current = co_await std::move(check);
  if (!alive || !current) co_return;
  auto add = memory->addToHistory(std::move(entry), owner);
  co_await std::move(add);
}

QCoro::Task<void> DetailScreen::clearPlaybackPosition(std::int64_t episodeIndex, AuthSession owner,
                                                      std::int64_t sourceIndex) {
  const QString id = getVideoId();
  clearedPositions_.insert(positionKey(owner, id, sourceIndex, episodeIndex));
  auto clear = services_.playbackMemory->clearPlayPosition(id, sourceIndex, episodeIndex, owner);
  co_await std::move(clear);
}

QCoro::Task<void> DetailScreen::markEpisodeWatchedIfEligible(std::int64_t episodeIndex,
                                                             std::int64_t durationMs,
                                                             AuthSession owner,
                                                             std::int64_t positionMs,
                                                             std::int64_t sourceIndex) {
  if (!services_.auth->isCurrent(owner) || episodeIndex < 0) co_return;
  if (!isWatchEligible(positionMs, durationMs)) co_return;
  const QString key = watchedEpisodeKey(sourceIndex, episodeIndex);
  if (state_.watchedEpisodes.contains(key) || state_.autoMarkedEpisodes.contains(key)) co_return;
  state_.autoMarkedEpisodes.insert(key);
  const AliveToken alive = lifetime_.token();
  try {
    auto mark = markEpisodeWatched(episodeIndex, owner, sourceIndex);
    co_await std::move(mark);
  } catch (...) {
    if (!alive) co_return;
    state_.watchedEpisodes.removeAll(key);
    state_.autoMarkedEpisodes.remove(key);
  }
}

QCoro::Task<void> DetailScreen::markCurrentEpisodeWatchedIfEligible() {
  if (state_.currentEpisodeIndex < 0) co_return;
  auto mark = markEpisodeWatchedIfEligible(state_.currentEpisodeIndex, state_.currentDurationMs,
                                           ownerOrCurrent(), state_.currentPositionMs,
                                           state_.currentSourceIndex);
  co_await std::move(mark);
}

QCoro::Task<void> DetailScreen::storeWatchedEpisodes(AuthSession owner) {
  const AliveToken alive = lifetime_.token();
  const std::string key =
      owner.key(QStringLiteral("desktop_watched_episodes_") + getVideoId()).toStdString();
  const QStringList watched = state_.watchedEpisodes;
  auto open = SharedPreferences::getInstance(*services_.preferences);
  SharedPreferences store = co_await std::move(open);
  auto write = store.setStringList(key, watched, owner);
  const bool stored = co_await std::move(write);
  if (!alive || !stored) co_return;
  if (services_.auth->isCurrent(owner) && state_.owner &&
      state_.owner->sessionId == owner.sessionId) {
    rebuild();
  }
}

QCoro::Task<void> DetailScreen::markEpisodeWatched(std::int64_t episodeIndex, AuthSession owner,
                                                   std::int64_t sourceIndex) {
  if (getVideoId().isEmpty() || episodeIndex < 0 || !services_.auth->isCurrent(owner)) co_return;
  const QString key = watchedEpisodeKey(sourceIndex, episodeIndex);
  if (!state_.watchedEpisodes.contains(key)) state_.watchedEpisodes.append(key);
  auto store = storeWatchedEpisodes(owner);
  co_await std::move(store);
}

QCoro::Task<void> DetailScreen::toggleEpisodeWatched(std::int64_t episodeIndex) {
  const AuthSession owner = ownerOrCurrent();
  if (getVideoId().isEmpty() || episodeIndex < 0 || !services_.auth->isCurrent(owner)) co_return;
  const QString key = watchedEpisodeKey(state_.currentSourceIndex, episodeIndex);
  if (state_.watchedEpisodes.contains(key)) {
    state_.watchedEpisodes.removeAll(key);
    state_.autoMarkedEpisodes.remove(key);
  } else {
    state_.watchedEpisodes.append(key);
  }
  auto store = storeWatchedEpisodes(owner);
  co_await std::move(store);
}

QCoro::Task<void> DetailScreen::loadWatchedEpisodes(AuthSession owner) {
  const AliveToken alive = lifetime_.token();
  auto open = SharedPreferences::getInstance(*services_.preferences);
  const SharedPreferences store = co_await std::move(open);
  const QString id = alive ? getVideoId() : QString();
  if (!alive || id.isEmpty() || !services_.auth->isCurrent(owner)) co_return;
  QStringList watched;
  try {
    watched = store.getStringList(
                       owner.key(QStringLiteral("desktop_watched_episodes_") + id).toStdString())
                  .value_or(QStringList());
  } catch (...) {
    watched.clear();
  }
  auto check = stillCurrent(owner);
  const bool current = co_await std::move(check);
  if (!alive || !current || !state_.owner || state_.owner->sessionId != owner.sessionId) co_return;
  state_.watchedEpisodes = watched;
  rebuild();
}

}  // namespace vorn
