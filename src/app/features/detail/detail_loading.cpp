// Loading the detail record: the video id, the request with its one retry,
// the resume choice, the enabled sources and episodes, and the automatic start.
#include <QTimer>

#include "app/features/detail/detail_rules.h"
#include "app/features/detail/detail_screen.h"
#include "app/services/api/api_service.h"
#include "app/services/playback/playback_memory_service.h"
#include "app/services/preferences/shared_preferences.h"
#include "app/services/session/auth_service.h"
#include "app/utils/safe_error.h"
#include "platform/async/delay.h"
#include "platform/core/errors.h"

namespace vorn {

using platform::AliveToken;
using namespace detail_rules;

namespace {

constexpr auto kDetailRetryWait = std::chrono::milliseconds(350);

// Source, code, episode, position and duration of a history entry or of the
// video map's hand-over.
struct ResumeValues {
  std::optional<Json> source;
  std::optional<Json> code;
  std::optional<Json> episode;
  std::optional<Json> position;
  std::optional<Json> duration;

  static ResumeValues of(const Json& map) {
    return {firstPresent(map, {"sourceIndex", "source_index"}),
            firstPresent(map, {"sourceCode", "source_code"}),
            firstPresent(map, {"episodeIndex", "episode_index"}),
            firstPresent(map, {"positionMs", "position_ms"}),
            firstPresent(map, {"durationMs", "duration_ms"})};
  }
  std::int64_t positionMs() const { return parseHistoryPositionMs(position.value_or(nullptr)); }
  std::int64_t durationMs() const { return parseHistoryPositionMs(duration.value_or(nullptr)); }
  bool resumes() const { return positionResumes(positionMs(), durationMs()); }
};

bool isRetryableDetailFailure(const QString& text) {
  return text.contains(QStringLiteral("请求校验失败")) || text.contains(QStringLiteral("非法请求"));
}

}  // namespace

struct DetailScreen::ResumeChoice {
  std::int64_t sourceIndex = 0;
  std::int64_t episodeIndex = 0;
  std::int64_t positionMs = 0;
  std::int64_t durationMs = 0;
  QString stableCode;
  bool historyResumes = false;
  // Something of the choice came from the owner's stored progress or the hand-over.
  bool fromMemory = false;
};

QString DetailScreen::getVideoId() const { return videoIdOf(video_); }

bool DetailScreen::isVariety() const {
  const Json detail = state_.detail.value_or(Json::object());
  std::optional<Json> type = firstPresent(detail, {"type_name", "type"});
  if (!type) type = firstPresent(video_, {"type_name", "type"});
  return type && textOf(*type).contains(QStringLiteral("综艺"));
}

QCoro::Task<void> DetailScreen::initializePlayback(AuthSession owner) {
  const AliveToken alive = lifetime_.token();
  auto open = SharedPreferences::getInstance(*services_.preferences);
  const SharedPreferences store = co_await std::move(open);
  if (!alive) co_return;
  try {
    state_.autoPlayEnabled = store.getBool("desktop_auto_play").value_or(true);
  } catch (...) {
    state_.autoPlayEnabled = true;  // a value of another kind: the default, and the page still loads
  }
  auto currentCheck = stillCurrent(owner);
  const bool current = co_await std::move(currentCheck);
  if (!alive || !current) co_return;
  auto load = loadDetail(owner);
  co_await std::move(load);
}

void DetailScreen::showLoadError(QString message) {
  if (lifetime_.ended()) return;
  state_.isLoading = false;
  state_.errorMessage = std::move(message);
  rebuild();
}

QCoro::Task<std::optional<Json>> DetailScreen::fetchDetail(QString id, qint64 number,
                                                          AuthSession owner, bool& stopped) {
  const AliveToken alive = lifetime_.token();
  ApiService* api = services_.api;
  AuthService* auth = services_.auth;
  std::exception_ptr first;
  try {
    auto fetch = api->fetchVideoDetail(number);
    Json detail = co_await std::move(fetch);
    stopped = !alive || !auth->isCurrent(owner);
    co_return detail;
  } catch (...) {
    first = std::current_exception();
  }
  stopped = !alive || !auth->isCurrent(owner);
  if (stopped) co_return std::nullopt;
  const QString text = platform::errorText(first);
  if (!isRetryableDetailFailure(text)) {
    QString shown = text;
    shown.remove(QStringLiteral("Exception: "));
    showLoadError(QStringLiteral("加载详情失败: ") + shown);
    co_return std::nullopt;
  }
  auto wait = services_.delay ? services_.delay(kDetailRetryWait)
                              : platform::delay(kDetailRetryWait);
  co_await std::move(wait);
  stopped = !alive || !auth->isCurrent(owner);
  if (stopped) co_return std::nullopt;
  try {
    auto again = api->fetchVideoDetail(number);
    Json detail = co_await std::move(again);
    stopped = !alive || !auth->isCurrent(owner);
    co_return detail;
  } catch (...) {
  }
  stopped = !alive || !auth->isCurrent(owner);
  if (!stopped) showLoadError(safeErrorMessage(first, SafeErrorKind::network));
  Q_UNUSED(id);
  co_return std::nullopt;
}

QCoro::Task<bool> DetailScreen::historyResume(QString id, AuthSession owner,
                                              ResumeChoice& choice) {
  const AliveToken alive = lifetime_.token();
  AuthService* auth = services_.auth;
  Json history = Json::array();
  try {
    auto read = services_.playbackMemory->getHistory(owner);
    history = co_await std::move(read);
  } catch (...) {
    history = Json::array();
  }
  if (!alive || !auth->isCurrent(owner)) co_return false;
  for (const Json& entry : history) {
    if (historyVideoId(entry) != id) continue;
    choice.fromMemory = true;
    const ResumeValues values = ResumeValues::of(entry);
    choice.positionMs = values.positionMs();
    choice.durationMs = values.durationMs();
    choice.stableCode = stableSourceCode(values.source, values.code);
    if (values.source) {
      choice.sourceIndex = wholeNumber(textOf(*values.source)).value_or(choice.sourceIndex);
    }
    if (values.episode) {
      choice.episodeIndex = wholeNumber(textOf(*values.episode)).value_or(choice.episodeIndex);
    }
    choice.historyResumes = values.resumes();
    break;
  }
  co_return true;
}

QCoro::Task<bool> DetailScreen::finishResumeChoice(QString id, AuthSession owner,
                                                   ResumeChoice& choice) {
  const AliveToken alive = lifetime_.token();
  AuthService* auth = services_.auth;
  PlaybackMemoryService* memory = services_.playbackMemory;
  const ResumeValues handOver = ResumeValues::of(video_);
  bool resumeInfo = true;
  if (!choice.historyResumes || handOver.resumes()) {
    choice.stableCode = stableSourceCode(handOver.source, handOver.code);
    const QString sourceText = handOver.source ? textOf(*handOver.source) : QString();
    if (!sourceText.isEmpty()) {
      choice.sourceIndex = wholeNumber(sourceText).value_or(choice.sourceIndex);
    }
    const QString episodeText = handOver.episode ? textOf(*handOver.episode) : QString();
    if (!episodeText.isEmpty()) choice.episodeIndex = wholeNumber(episodeText).value_or(0);
    choice.positionMs = handOver.positionMs();
    choice.durationMs = handOver.durationMs();
    resumeInfo = handOver.source || handOver.code || handOver.episode || handOver.position;
    if (resumeInfo) choice.fromMemory = true;
  }
  if (resumeInfo) co_return true;
  try {
    auto lastPlayed = memory->getLastPlayedInfo(id, owner);
    const PlaybackMemoryService::LastPlayed last = co_await std::move(lastPlayed);
    if (!alive || !auth->isCurrent(owner)) co_return false;
    choice.sourceIndex = last.sourceIndex;
    choice.episodeIndex = last.episodeIndex;
    if (last != PlaybackMemoryService::LastPlayed{}) choice.fromMemory = true;
    if (choice.positionMs == 0) {
      auto stored = memory->getPlayPosition(id, choice.sourceIndex, choice.episodeIndex, owner);
      const qint64 position = co_await std::move(stored);
      if (!alive || !auth->isCurrent(owner)) co_return false;
      choice.positionMs = position;
    }
  } catch (...) {
    if (!alive) co_return false;
  }
  co_return true;
}

QCoro::Task<void> DetailScreen::loadDetail(std::optional<AuthSession> ownerArgument) {
  const AliveToken alive = lifetime_.token();
  const AuthSession owner = ownerArgument ? *ownerArgument : currentSession();
  state_.owner = owner;
  auto currentCheck = stillCurrent(owner);
  const bool current = co_await std::move(currentCheck);
  if (!alive || !current) co_return;

  state_.isLoading = true;
  state_.errorMessage.reset();
  rebuild();

  const QString id = getVideoId();
  if (id.isEmpty()) {
    showLoadError(safeErrorMessage(platform::StateError("video id missing"),
                                   SafeErrorKind::configuration));
    co_return;
  }
  const std::optional<std::int64_t> number = wholeNumber(id);
  if (!number) {
    showLoadError(safeErrorMessage(platform::StateError("video id invalid"),
                                   SafeErrorKind::validation));
    co_return;
  }

  bool stopped = false;
  auto fetch = fetchDetail(id, *number, owner, stopped);
  const std::optional<Json> detail = co_await std::move(fetch);
  if (!alive || stopped || !detail) co_return;

  ResumeChoice choice;
  auto fromHistory = historyResume(id, owner, choice);
  if (!co_await std::move(fromHistory) || !alive) co_return;

  state_.detail = *detail;
  rebuild();
  Json sources = Json::array();
  std::vector<std::int64_t> enabledIndices;
  if (const auto listed = firstPresent(*detail, {"play_sources"}); listed && listed->is_array()) {
    for (std::size_t index = 0; index < listed->size(); ++index) {
      const Json& source = (*listed)[index];
      if (!source.is_object() || isSourceDisabled(source)) continue;
      enabledIndices.push_back(static_cast<std::int64_t>(index));
      sources.push_back(source);
    }
  }

  auto finish = finishResumeChoice(id, owner, choice);
  if (!co_await std::move(finish) || !alive) co_return;

  auto stillOwnerCheck = stillCurrent(owner);
  const bool stillOwner = co_await std::move(stillOwnerCheck);
  if (!alive || !stillOwner) co_return;
  Json episodes = Json::array();
  if (!sources.empty()) {
    choice.sourceIndex =
        resolveSourceIndex(sources, enabledIndices, choice.stableCode, choice.sourceIndex);
    const auto listed = firstPresent(sources[choice.sourceIndex], {"episodes"});
    if (listed && listed->is_array()) episodes = *listed;
  }
  if (choice.episodeIndex < 0) choice.episodeIndex = 0;
  if (!episodes.empty() && choice.episodeIndex >= static_cast<std::int64_t>(episodes.size())) {
    choice.episodeIndex = 0;
  }

  if (!sources.empty() && choice.positionMs == 0 && !episodes.empty()) {
    try {
      auto stored = services_.playbackMemory->getPlayPosition(id, choice.sourceIndex,
                                                              choice.episodeIndex, owner);
      choice.positionMs = co_await std::move(stored);
    } catch (...) {
      choice.positionMs = 0;
    }
    if (!alive) co_return;
  }
  if (!positionResumes(choice.positionMs, choice.durationMs)) choice.positionMs = 0;

  auto appliesCheck = stillCurrent(owner);
  const bool applies = co_await std::move(appliesCheck);
  if (!alive || !applies) co_return;
  state_.playSources = sources;
  state_.episodes = episodes;
  state_.currentSourceIndex = choice.sourceIndex;
  state_.currentEpisodeIndex = episodes.empty() ? -1 : choice.episodeIndex;
  state_.episodePage = episodes.empty() ? 0 : choice.episodeIndex / episodePageSize();
  state_.resumePositionMs = choice.positionMs;
  state_.currentPositionMs = choice.positionMs;
  state_.lastSavedPositionMs = choice.positionMs;
  state_.lastPositionSaveAt.reset();
  state_.progressRecording = DetailScreenState::ProgressRecording::recorded;
  state_.selectionFromMemory = choice.fromMemory || choice.positionMs > 0;
  if (const auto related = firstPresent(*detail, {"related", "recommend", "related_videos"});
      related && related->is_array()) {
    state_.relatedVideos = *related;
  }
  state_.isLoading = false;
  rebuild();

  ensureEpisodePageVisible();
  loadDiscussionAndRelated(id);
  if (state_.autoPlayEnabled && state_.currentEpisodeIndex >= 0 && !state_.autoPlayInProgress) {
    state_.autoPlayInProgress = true;
    scheduleAutoPlay();
  }
}

void DetailScreen::scheduleAutoPlay() {
  const AuthSession owner = ownerOrCurrent();
  QTimer::singleShot(0, this, [this, owner] {
    if (!services_.auth->isCurrent(owner)) {
      state_.autoPlayInProgress = false;
      return;
    }
    forget(autoPlayCurrentEpisode(), "automatic start");
  });
}

QCoro::Task<void> DetailScreen::autoPlayCurrentEpisode() {
  const AliveToken alive = lifetime_.token();
  const bool startable = state_.currentEpisodeIndex >= 0 && !state_.episodes.empty() &&
                         !state_.isPlaying &&
                         state_.currentSourceIndex <
                             static_cast<std::int64_t>(state_.playSources.size());
  if (!startable) {
    state_.autoPlayInProgress = false;
    co_return;
  }
  try {
    const Json episode = currentEpisode();
    const auto url = firstPresent(episode, {"url"});
    if (!url || !url->is_string() || url->get<std::string>().empty()) {
      state_.autoPlayInProgress = false;
      co_return;
    }
    auto check = checkPlaybackPermission(state_.currentEpisodeIndex, state_.currentSourceIndex);
    const std::optional<Json> refusal = co_await std::move(check);
    if (!alive) co_return;
    if (!refusal) {
      state_.isPlaying = true;
      state_.guestPlaybackConsumed = false;
      rebuild();
      forget(recordPlayback(currentEpisode()), "record playback");
      state_.autoPlayInProgress = false;
      co_return;
    }
    auto show = showPermissionMessage(*refusal);
    co_await std::move(show);
    if (!alive) co_return;
    state_.autoPlayInProgress = false;
  } catch (...) {
    if (alive) state_.autoPlayInProgress = false;
    throw;
  }
}

}  // namespace vorn
