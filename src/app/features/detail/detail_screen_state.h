#pragma once

#include <QDateTime>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <chrono>
#include <cstdint>
#include <optional>

#include "app/services/session/auth_session.h"
#include "platform/core/json.h"

namespace vorn {

// The detail page's one state record: everything the page knows, shared by
// its loading, permission, player, progress, layout and comment parts.
// Positions and durations are milliseconds. The widgets that show the state
// (scroll areas, tabs, text inputs) belong to the page's layout, not here.
struct DetailScreenState {
  using TimePoint = std::chrono::system_clock::time_point;

  // Whether the page writes the progress (positions, history, last played,
  // watched marks) of the current source and episode.
  enum class ProgressRecording {
    // Written: its media is open in the player, or playback has not started.
    recorded,
    // Handed to the player and not open yet: the selection's own saves wait
    // for its media, and nothing else is written for it until then.
    awaitingMedia,
    // Chosen from the stored progress of a session that is no longer the
    // page's owner: nothing of it is written for the new owner.
    otherOwners,
  };

  std::optional<Json> detail;
  bool isLoading = true;
  std::optional<QString> errorMessage;
  bool isFavorite = false;
  // Playback has started on this page; never cleared.
  bool isPlaying = false;
  bool autoPlayInProgress = false;
  bool autoPlayEnabled = true;
  bool isLeaving = false;
  // {"title", "message", "action"?, "remaining"?} shown over the player area.
  std::optional<Json> permissionMessage;
  Json guestConfig = Json::object();
  std::int64_t guestFreeUsed = 0;
  std::int64_t guestWatchCount = 0;
  std::optional<TimePoint> guestUnlockTime;
  bool guestPlaybackConsumed = false;
  // The enabled sources, in the service's order.
  Json playSources = Json::array();
  Json episodes = Json::array();
  std::int64_t currentSourceIndex = 0;
  std::int64_t currentEpisodeIndex = -1;
  std::int64_t episodePage = 0;
  bool showAllEpisodesPanel = false;
  bool showIntroductionPanel = false;
  bool isDraggingEpisodeRanges = false;
  double episodeRangeDragStartX = 0;
  double episodeRangeDragStartOffset = 0;
  double episodeRangeDragDistance = 0;
  // Keys "<source>:<episode>", in insertion order.
  QStringList watchedEpisodes;
  QSet<QString> autoMarkedEpisodes;
  Json relatedVideos = Json::array();
  bool isLoadingRelated = false;
  Json actorWorks = Json::array();
  std::optional<QString> selectedActor;
  bool isLoadingActorWorks = false;
  bool actorWorksHasMore = true;
  std::optional<QString> actorWorksError;
  int actorWorksPage = 1;
  int actorWorksGeneration = 0;
  int recommendationPage = 0;
  QMap<QString, Json> actorWorksCache;
  Json comments = Json::array();
  Json popularComments = Json::array();
  bool isLoadingPopularComments = false;
  std::optional<QString> popularCommentsError;
  int popularCommentsGeneration = 0;
  int relatedVideosGeneration = 0;
  int commentsGeneration = 0;
  int repliesGeneration = 0;
  QMap<std::int64_t, int> replyPages;
  QMap<std::int64_t, int> replyLastPages;
  QSet<std::int64_t> expandedComments;
  QSet<std::int64_t> loadingReplies;
  QMap<std::int64_t, QString> replyErrors;
  bool isLoadingComments = false;
  bool isLoadingMoreComments = false;
  std::optional<QString> commentsError;
  int commentPage = 1;
  int commentLastPage = 1;
  int commentTotal = 0;
  QString commentSort = QStringLiteral("newest");
  bool isSubmittingComment = false;
  std::optional<std::int64_t> replyParentId;
  std::optional<std::int64_t> replyToCommentId;
  QString replyTargetName;
  std::int64_t resumePositionMs = 0;
  std::int64_t currentPositionMs = 0;
  std::int64_t lastSavedPositionMs = 0;
  std::int64_t currentDurationMs = 0;
  std::optional<TimePoint> lastPositionSaveAt;
  std::optional<AuthSession> owner;
  ProgressRecording progressRecording = ProgressRecording::recorded;
  // The current source, episode and position came from the owner's stored
  // progress (history, last played, a stored position) or the hand-over,
  // not from a choice made on this page.
  bool selectionFromMemory = false;
  int sourceSwitchGeneration = 0;
  bool episodeSwitchLocked = false;
  int episodeGeneration = 0;
};

}  // namespace vorn
