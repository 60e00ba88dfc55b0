#pragma once

#include <QtGlobal>
#include <chrono>
#include <optional>
#include <utility>

#include "app/features/player/resume_position.h"

namespace vorn {

// What the engine's progress reports leave for the media now playing: the
// position and duration (and the report before, for the jump warning), the
// completion guard, and the resume seek with the play that waits for it.
class VideoPlayerReportState {
 public:
  using TimePoint = std::chrono::milliseconds;  // PlayerClock::now()

  qint64 positionMs() const { return positionMs_; }
  qint64 durationMs() const { return durationMs_; }
  // Playback position in seconds for the danmaku layer.
  double danmakuPosition() const { return danmakuPosition_; }
  // Whether the media reported a position past its start.
  bool hasValidPosition() const { return hasValidPosition_; }
  // The position report before the last, none for a new media.
  const std::optional<qint64>& previousPositionMs() const { return previousPositionMs_; }
  const std::optional<TimePoint>& previousPositionAt() const { return previousPositionAt_; }

  // A position report of the engine at `at`.
  void recordPosition(std::chrono::microseconds position, TimePoint at) {
    const qint64 ms = position.count() / 1000;
    previousPositionMs_ = ms;
    previousPositionAt_ = at;
    positionMs_ = ms;
    danmakuPosition_ = static_cast<double>(position.count()) / 1'000'000.0;
  }
  void markValidPosition() { hasValidPosition_ = true; }
  void setDuration(qint64 ms) { durationMs_ = ms; }

  // Completion: reported once a media, not within the cool-down after a
  // switch started, and its being ignored logged once a media generation.
  bool completionHandled() const { return completionHandled_; }
  void markCompletionHandled() { completionHandled_ = true; }
  const std::optional<TimePoint>& completionCooldownUntil() const {
    return completionCooldownUntil_;
  }
  // True the first time for `mediaGeneration`.
  bool firstIgnoredCompletionOf(int mediaGeneration) {
    if (completionIgnoreLoggedGeneration_ == mediaGeneration) return false;
    completionIgnoreLoggedGeneration_ = mediaGeneration;
    return true;
  }

  // A request is under way: the old media's position and end no longer count.
  void holdForRequest() {
    hasValidPosition_ = false;
    completionHandled_ = true;
  }
  // A clean record for a new media resumed at `resumeMs` (none below 1),
  // played once ready when `playWhenReady`.
  void startMedia(qint64 resumeMs, bool playWhenReady, TimePoint cooldownUntil) {
    completionHandled_ = false;
    hasValidPosition_ = false;
    completionCooldownUntil_ = cooldownUntil;
    resumeApplied_ = false;
    seekInProgress_ = false;
    needsSeekAfterReady_ = resumeMs > 0;
    resumeTargetMs_ = resumeMs;
    playWhenReady_ = playWhenReady;
    viewerChosePlayback_ = false;
    resumeRestoreCompleted_ = resumeMs < 1;
    positionMs_ = 0;
    previousPositionMs_.reset();
    previousPositionAt_.reset();
    durationMs_ = 0;
  }

  // The media still loaded is taken up again as it plays (after a switch
  // away from it failed): no resume is owed and its end may be reported.
  void keepLoadedMedia(qint64 positionMs, qint64 durationMs) {
    completionHandled_ = false;
    hasValidPosition_ = positionMs > 0;
    resumeApplied_ = true;
    seekInProgress_ = false;
    needsSeekAfterReady_ = false;
    resumeRestoreCompleted_ = true;
    playWhenReady_ = false;
    positionMs_ = positionMs;
    durationMs_ = durationMs;
  }

  // Resume: the seek to the target once the media is ready and has a duration.
  bool resumeApplied() const { return resumeApplied_; }
  bool seekInProgress() const { return seekInProgress_; }
  bool needsSeekAfterReady() const { return needsSeekAfterReady_; }
  qint64 resumeTargetMs() const { return resumeTargetMs_; }
  bool resumeRestoreCompleted() const { return resumeRestoreCompleted_; }
  // Whether the resume target lies where playback can go on from. A target
  // at the end or past it would leave the picture on its last frame with
  // nothing left to play; one this close to the end counts as watched.
  bool resumeTargetWithinMedia() const { return !positionNearEnd(resumeTargetMs_, durationMs_); }
  // A later resume position for the media now playing.
  void requestResume(qint64 targetMs) {
    resumeTargetMs_ = targetMs;
    needsSeekAfterReady_ = true;
    resumeRestoreCompleted_ = false;
  }
  void beginSeek() { seekInProgress_ = true; }
  void endSeek() { seekInProgress_ = false; }
  // The seek reached the target: it is the position now.
  void markResumed(qint64 targetMs) {
    resumeApplied_ = true;
    needsSeekAfterReady_ = false;
    resumeRestoreCompleted_ = true;
    positionMs_ = targetMs;
    hasValidPosition_ = true;
    danmakuPosition_ = static_cast<double>(targetMs) / 1000.0;
  }
  // The seek failed: playback goes on from where it is.
  void abandonResume() {
    needsSeekAfterReady_ = false;
    resumeRestoreCompleted_ = true;
  }

  // The open media's stream broke: where a retry takes it up again (the
  // resume point while its seek was still owed). None for a media that did
  // not break.
  const std::optional<qint64>& brokenAtMs() const { return brokenAtMs_; }
  // Kept through failed retries; forgotten once a media opens or another is requested.
  void markBroken() { brokenAtMs_ = resumeRestoreCompleted_ ? positionMs_ : resumeTargetMs_; }
  void forgetBreak() { brokenAtMs_.reset(); }

  // The viewer played or paused this media: the auto-play retries leave it as they chose.
  bool viewerChosePlayback() const { return viewerChosePlayback_; }
  void markViewerChosePlayback() { viewerChosePlayback_ = true; }

  // Play once the media is ready (and resumed).
  bool playWhenReady() const { return playWhenReady_; }
  void setPlayWhenReady(bool play) { playWhenReady_ = play; }
  // Whether play was waiting; it waits no more.
  bool takePlayWhenReady() { return std::exchange(playWhenReady_, false); }

 private:
  qint64 positionMs_ = 0;
  qint64 durationMs_ = 0;
  double danmakuPosition_ = 0.0;
  bool hasValidPosition_ = false;
  std::optional<qint64> previousPositionMs_;
  std::optional<TimePoint> previousPositionAt_;
  bool completionHandled_ = false;
  std::optional<TimePoint> completionCooldownUntil_;
  int completionIgnoreLoggedGeneration_ = -1;
  bool resumeApplied_ = false;
  bool seekInProgress_ = false;
  bool needsSeekAfterReady_ = false;
  qint64 resumeTargetMs_ = 0;
  bool resumeRestoreCompleted_ = false;
  bool playWhenReady_ = false;
  bool viewerChosePlayback_ = false;
  std::optional<qint64> brokenAtMs_;
};

}  // namespace vorn
