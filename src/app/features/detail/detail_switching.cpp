// The user's two ways of changing what the page plays: switching the play
// source (episode and position kept where they can be) and selecting an
// episode (one at a time, under a lock the player's report releases), and
// moving on to the next episode.
#include <QTimer>

#include "app/features/detail/detail_rules.h"
#include "app/features/detail/detail_screen.h"
#include "app/features/player/video_player_widget.h"
#include "app/services/player/player_clock.h"
#include "app/services/playback/playback_memory_service.h"
#include "app/services/session/auth_service.h"
#include "platform/async/delay.h"
#include "platform/core/errors.h"

namespace vorn {

using platform::AliveToken;
using namespace detail_rules;

namespace {

Json switchRefusal(const char* title, const char* message, const char* action) {
  Json map = Json::object();
  map["title"] = title;
  map["message"] = message;
  map["action"] = action;
  return map;
}

}  // namespace

void DetailScreen::ensureEpisodePageVisible(bool animate) {
  const AliveToken alive = lifetime_.token();
  QTimer::singleShot(0, this, [this, alive, animate] {
    if (alive) emit episodePageVisibilityRequested(animate);
  });
}

QCoro::Task<void> DetailScreen::saveLastPlayed(std::int64_t sourceIndex,
                                               std::int64_t episodeIndex,
                                               std::int64_t positionMs) {
  const QString id = getVideoId();
  if (id.isEmpty()) co_return;
  PlaybackMemoryService* memory = services_.playbackMemory;
  SaveAction action = [memory, id, sourceIndex, episodeIndex,
                       positionMs](AuthSession owner) -> QCoro::Task<void> {
    auto lastPlayed = memory->saveLastPlayedInfo(id, sourceIndex, episodeIndex, owner);
    co_await std::move(lastPlayed);
    if (positionMs <= 0) co_return;
    auto position = memory->savePlayPosition(id, sourceIndex, episodeIndex, positionMs, owner);
    co_await std::move(position);
  };
  auto queued = enqueuePlaybackSave(std::move(action));
  co_await std::move(queued);
}

QCoro::Task<void> DetailScreen::switchSource(std::int64_t index) {
  const AliveToken alive = lifetime_.token();
  if (index < 0 || index >= static_cast<std::int64_t>(state_.playSources.size())) co_return;
  const int generation = ++state_.sourceSwitchGeneration;
  if (index == state_.currentSourceIndex) {
    retryFailedPlayback();
    co_return;
  }
  const Json target =
      state_.playSources[index].is_object() ? state_.playSources[index] : Json::object();
  const auto levelValue = firstPresent(target, {"access_level"});
  const QString level = levelValue ? textOf(*levelValue).toLower() : QStringLiteral("free");

  auto refresh = refreshVipStatus();
  co_await std::move(refresh);
  if (!alive || state_.sourceSwitchGeneration != generation) co_return;

  const bool signedIn = hasAccessToken();
  if (level == QStringLiteral("login") && !signedIn) {
    auto show = showPermissionMessage(
        switchRefusal("需要登录", "该线路需要登录后才能观看。", "login"));
    co_await std::move(show);
    co_return;
  }
  if (level == QStringLiteral("vip") && !(signedIn && isActiveVip())) {
    auto show = showPermissionMessage(
        signedIn ? switchRefusal("VIP专享线路", "当前线路为会员专享线路，请开通VIP后继续观看。", "vip")
                 : switchRefusal("VIP专享线路", "该线路仅对VIP会员开放，请先登录。", "login"));
    co_await std::move(show);
    co_return;
  }

  const std::int64_t previous = std::max<std::int64_t>(state_.currentEpisodeIndex, 0);
  const std::int64_t keep = std::max(state_.currentPositionMs, state_.lastSavedPositionMs);
  Json episodes = Json::array();
  if (const auto listed = firstPresent(target, {"episodes"}); listed && listed->is_array()) {
    episodes = *listed;
  }
  const auto count = static_cast<std::int64_t>(episodes.size());
  const std::int64_t newIndex = count == 0 ? -1 : (previous < count ? previous : count - 1);

  state_.currentSourceIndex = index;
  state_.guestPlaybackConsumed = false;
  state_.episodes = std::move(episodes);
  state_.currentEpisodeIndex = newIndex;
  state_.episodePage = 0;
  if (newIndex == previous && keep >= 1) {
    state_.resumePositionMs = keep;
    state_.currentPositionMs = keep;
  } else {
    state_.resumePositionMs = 0;
    state_.currentPositionMs = 0;
    state_.lastSavedPositionMs = 0;
  }
  state_.currentDurationMs = 0;
  state_.lastPositionSaveAt.reset();
  state_.selectionFromMemory = false;
  const QString handedBefore = handedMediaSignature_;
  rebuild();
  ensureEpisodePageVisible(true);

  if (newIndex < 0) {
    state_.progressRecording = DetailScreenState::ProgressRecording::recorded;
    co_return;
  }
  // A player that was handed another media records the source once it opens.
  if (awaitMediaOfSelection(player_ && handedMediaSignature_ != handedBefore)) co_return;
  auto save = saveLastPlayed(index, newIndex, state_.resumePositionMs);
  co_await std::move(save);
  // Another switch or episode pick meanwhile plays something else: not ours to record.
  if (!alive || state_.sourceSwitchGeneration != generation ||
      state_.currentSourceIndex != index || state_.currentEpisodeIndex != newIndex) {
    co_return;
  }
  const Json episode = state_.episodes.is_array() && newIndex < static_cast<std::int64_t>(
                                                                   state_.episodes.size())
                           ? state_.episodes[newIndex]
                           : Json(nullptr);
  if (episode.is_object()) forget(recordPlayback(episode), "record playback");
}

// The selection is what is recorded once its media opens (the player's
// media-ready report saves it): until then the episode playing on, or
// failing, is not written under it. Without a new media for the player it is
// recorded at once. True when it waits.
bool DetailScreen::awaitMediaOfSelection(bool handedNewMedia) {
  state_.progressRecording = handedNewMedia ? DetailScreenState::ProgressRecording::awaitingMedia
                                            : DetailScreenState::ProgressRecording::recorded;
  return handedNewMedia;
}

// The player shows the failure of the current source and episode (its
// switch failed, or its stream broke) and is not trying again already: the
// overlay's retry. True when it started one.
bool DetailScreen::retryFailedPlayback() {
  if (!player_ || !player_->playbackOverlay().hasError || player_->switchState().isSwitching()) {
    return false;
  }
  forget(player_->retry(), "playback retry");
  return true;
}

Json DetailScreen::selectionFields(std::int64_t target, int generation) const {
  Json fields = Json::object();
  fields["sourceIndex"] = state_.currentSourceIndex;
  fields["currentEpisodeIndex"] = state_.currentEpisodeIndex;
  fields["targetEpisodeIndex"] = target;
  fields["requestGeneration"] = generation;
  fields["locked"] = state_.episodeSwitchLocked;
  fields["mounted"] = !lifetime_.ended();
  return fields;
}

QCoro::Task<void> DetailScreen::selectEpisode(std::int64_t target) {
  const bool outside =
      target < 0 || target >= static_cast<std::int64_t>(state_.episodes.size());
  if (state_.episodeSwitchLocked || outside) {
    Json fields = selectionFields(target, state_.episodeGeneration);
    fields["reason"] = state_.episodeSwitchLocked ? "switchLocked" : "indexOutOfRange";
    logWarning(QStringLiteral("详情页选集拒绝"), std::move(fields));
    co_return;
  }
  state_.episodeSwitchLocked = true;
  const int generation = ++state_.episodeGeneration;
  logInfo(QStringLiteral("详情页选集开始"), selectionFields(target, generation));
  const AliveToken alive = lifetime_.token();
  bool waiting = false;
  try {
    auto steps = selectEpisodeSteps(target, generation, waiting);
    co_await std::move(steps);
  } catch (...) {
    waiting = false;
    if (!alive) co_return;
    Json fields = selectionFields(target, generation);
    fields["currentRequestGeneration"] = state_.episodeGeneration;
    fields["reason"] = "switchFailed";
    fields["error"] = platform::errorText(std::current_exception()).toStdString();
    logWarning(QStringLiteral("详情页选集异常"), std::move(fields));
    if (state_.episodeGeneration == generation) state_.episodeSwitchLocked = false;
    forget(showPlaybackFeedback(QStringLiteral("切换剧集失败，请重试")), "selection feedback");
  }
  if (!alive) co_return;
  Json fields = selectionFields(target, generation);
  fields["currentRequestGeneration"] = state_.episodeGeneration;
  fields["waitingForMediaReady"] = waiting;
  logInfo(QStringLiteral("详情页选集结束"), std::move(fields));
  if (!waiting && state_.episodeGeneration == generation) state_.episodeSwitchLocked = false;
  if (waiting) forget(releaseLockAfterLimit(generation), "episode lock limit");
}

QCoro::Task<void> DetailScreen::selectEpisodeSteps(std::int64_t target, int generation,
                                                   bool& waiting) {
  const AliveToken alive = lifetime_.token();
  const int sourceGeneration = state_.sourceSwitchGeneration;
  const std::int64_t selectedSource = state_.currentSourceIndex;
  if (target != state_.currentEpisodeIndex) {
    auto mark = markCurrentEpisodeWatchedIfEligible();
    co_await std::move(mark);
    if (!alive) co_return;
  }
  auto check = checkPlaybackPermission(target, state_.currentSourceIndex);
  const std::optional<Json> refusal = co_await std::move(check);
  if (!alive) co_return;
  if (refusal) {
    Json fields = selectionFields(target, generation);
    fields["reason"] = "permissionDenied";
    logWarning(QStringLiteral("详情页选集权限拒绝"), std::move(fields));
    auto show = showPermissionMessage(*refusal);
    co_await std::move(show);
    co_return;
  }
  // A source switch meanwhile replaced the list the target was picked from.
  const bool sourceMoved = state_.sourceSwitchGeneration != sourceGeneration ||
                           state_.currentSourceIndex != selectedSource;
  if (state_.episodeGeneration != generation || sourceMoved) {
    Json fields = selectionFields(target, generation);
    fields["currentRequestGeneration"] = state_.episodeGeneration;
    fields["reason"] = sourceMoved ? "sourceSwitched" : "staleRequest";
    logWarning(QStringLiteral("详情页选集请求失效"), std::move(fields));
    co_return;
  }
  if (target == state_.currentEpisodeIndex) {
    // Its media failed in the player: choosing it again tries it again, and
    // the player's report on it opens the lock.
    waiting = retryFailedPlayback();
    if (waiting) {
      logInfo(QStringLiteral("详情页选集重试"), selectionFields(target, generation));
      co_return;
    }
    Json fields = selectionFields(target, generation);
    fields["reason"] = "alreadyCurrentEpisode";
    logWarning(QStringLiteral("详情页选集拒绝"), std::move(fields));
    co_return;
  }
  state_.currentEpisodeIndex = target;
  state_.episodePage = target / episodePageSize();
  state_.guestPlaybackConsumed = false;
  state_.resumePositionMs = 0;
  state_.currentPositionMs = 0;
  state_.lastSavedPositionMs = 0;
  state_.currentDurationMs = 0;
  state_.lastPositionSaveAt.reset();
  state_.selectionFromMemory = false;
  rebuild();
  // Only media handed to a player brings a report that opens the lock: with
  // the poster shown, or the same media as before, nothing will.
  waiting = player_ && handedMediaGeneration_ == generation;
  ensureEpisodePageVisible(true);
  if (awaitMediaOfSelection(waiting)) co_return;
  const std::int64_t sourceIndex = state_.currentSourceIndex;
  auto save = saveLastPlayed(sourceIndex, target, 0);
  co_await std::move(save);
  if (!alive) co_return;
  const Json episode = currentEpisode();
  if (!episode.is_null() && state_.currentEpisodeIndex == target) {
    forget(recordPlayback(episode), "record playback");
  }
}

// The player may never report on the media it was handed (a stalled
// address past every time limit): the newest selection opens the lock after
// the page's limit.
QCoro::Task<void> DetailScreen::releaseLockAfterLimit(int generation) {
  const AliveToken alive = lifetime_.token();
  const std::chrono::milliseconds limit = services_.episodeLockLimit;
  if (services_.player.clock) {
    auto wait = services_.player.clock->delay(limit);
    co_await std::move(wait);
  } else {
    auto wait = platform::delay(limit);
    co_await std::move(wait);
  }
  if (!alive || state_.episodeGeneration != generation || !state_.episodeSwitchLocked) co_return;
  state_.episodeSwitchLocked = false;
  Json fields = selectionFields(state_.currentEpisodeIndex, generation);
  fields["reason"] = "mediaReportTimeout";
  fields["limitMs"] = static_cast<std::int64_t>(limit.count());
  logWarning(QStringLiteral("详情页选集等待超时"), std::move(fields));
}

bool DetailScreen::advanceToNextEpisode(std::int64_t expected) {
  const bool mounted = !lifetime_.ended();
  const bool isCurrentEpisode = expected == state_.currentEpisodeIndex;
  const auto count = static_cast<std::int64_t>(state_.episodes.size());
  Json fields = Json::object();
  fields["sourceIndex"] = state_.currentSourceIndex;
  fields["currentEpisodeIndex"] = state_.currentEpisodeIndex;
  fields["expectedEpisodeIndex"] = expected;
  fields["requestGeneration"] = state_.episodeGeneration;
  fields["locked"] = state_.episodeSwitchLocked;
  fields["mounted"] = mounted;
  if (mounted && isCurrentEpisode && !state_.episodeSwitchLocked && expected < count - 1) {
    logInfo(QStringLiteral("详情页下一集请求"), std::move(fields));
    forget(selectEpisode(expected + 1), "next episode");
    return true;
  }
  fields["reason"] = !mounted                                ? "unmounted"
                     : isCurrentEpisode && state_.episodeSwitchLocked ? "switchLocked"
                     : isCurrentEpisode                               ? "lastEpisode"
                                                                      : "staleEpisode";
  logWarning(QStringLiteral("详情页下一集拒绝"), std::move(fields));
  return false;
}

}  // namespace vorn
