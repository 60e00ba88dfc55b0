#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "app/features/player/video_player_parameters.h"
#include "app/services/player/player_clock.h"
#include "platform/async/completion.h"

namespace vorn {

// The parameters' callbacks as they were when a request was accepted: the
// engine's reports always go to the request accepted last.
struct MediaCallbacks {
  bool hasNextEpisode = false;
  std::function<void()> onCompleted;
  std::function<void(qint64)> onDurationChanged;
  std::function<void()> onMediaReady;
  std::function<void()> onNextEpisode;
  std::function<void(const QString&)> onPlaybackError;
  std::function<void(qint64)> onPositionChanged;
  std::function<void()> onPreviousEpisode;

  static MediaCallbacks of(const VideoPlayerParameters& parameters);
};

// What media switching keeps: the generations of requests and of the media
// they start, the signatures of the requested and the playing media (and
// whether that media is still loaded in the engine), the switch queued behind
// the running one, the open running in the engine, and the automatic retries
// of a failed switch.
class VideoPlayerSwitchState {
 public:
  using Pending = platform::Completion<void>;

  // A request counts up on each accepted request, a media on each switch that starts.
  int requestGeneration() const { return requestGeneration_; }
  int mediaGeneration() const { return mediaGeneration_; }
  bool isCurrentRequest(int requestGeneration) const {
    return requestGeneration == requestGeneration_;
  }
  bool isCurrent(int requestGeneration, int mediaGeneration) const {
    return isCurrentRequest(requestGeneration) && mediaGeneration == mediaGeneration_;
  }

  const std::optional<QString>& requestedSignature() const { return requestedSignature_; }
  const std::optional<QString>& activeSignature() const { return activeSignature_; }
  // The media of the active signature is still loaded: no switch has stopped
  // it since it opened. A switch that fails before it stops the old media
  // leaves it playing on.
  bool activeMediaLoaded() const { return activeMediaLoaded_; }
  // Where the active media was when a switch stopped it (ms).
  qint64 activeMediaLeftAtMs() const { return activeMediaLeftAtMs_; }
  // The callbacks of the request accepted last, none before the first.
  const std::optional<MediaCallbacks>& callbacks() const { return callbacks_; }

  // A switch is under way until it ends (or bails out); the engine's reports
  // count for the media only once it is ready for them.
  bool isSwitching() const { return switching_; }
  bool readyForEvents() const { return readyForEvents_; }

  // A request for `signature` was accepted; gives its generation.
  int acceptRequest(const QString& signature) {
    stopRetryTimer();
    requestedSignature_ = signature;
    return ++requestGeneration_;
  }
  // The accepted request's switch is under way, its reports going to `callbacks`.
  void beginSwitch(MediaCallbacks callbacks) {
    callbacks_ = std::move(callbacks);
    markSwitching();
  }
  // The switch starts on a new media; gives its generation.
  int startMedia() { return ++mediaGeneration_; }
  // Under way: the engine's reports no longer count for the old media.
  void markSwitching() {
    switching_ = true;
    readyForEvents_ = false;
  }
  // The switch ended before the media was ready (it went stale or failed).
  void stopSwitching() { switching_ = false; }
  // The media of `signature` opened: it is the one playing, retries are over.
  void markActive(const QString& signature) {
    activeSignature_ = signature;
    activeMediaLoaded_ = true;
    activeMediaLeftAtMs_ = 0;
    automaticRetryActive_ = false;
  }
  // A switch stops the active media at `positionMs` to open another.
  void leaveActiveMedia(qint64 positionMs) {
    if (!activeMediaLoaded_) return;
    activeMediaLoaded_ = false;
    activeMediaLeftAtMs_ = positionMs;
  }
  // The engine's reports count for the opened media; the switch is over.
  void markReadyForEvents() {
    readyForEvents_ = true;
    switching_ = false;
  }
  // The switch failed: nothing plays for it, and a retry starts anew.
  void markFailed() {
    switching_ = false;
    readyForEvents_ = false;
    automaticRetryActive_ = false;
  }

  // The switch queued last (running or waiting), none once it ended.
  const std::optional<Pending>& queuedSwitch() const { return queuedSwitch_; }
  void queueSwitch(Pending done) { queuedSwitch_ = std::move(done); }
  void endQueuedSwitch(const Pending& done) {
    if (queuedSwitch_ && *queuedSwitch_ == done) queuedSwitch_.reset();
  }

  // The request whose open runs in the engine: a newer request stops it, so
  // that a media that stalls while loading does not hold up the switches
  // queued behind it.
  const std::optional<int>& openingRequest() const { return openingRequest_; }
  void markOpening(int requestGeneration) { openingRequest_ = requestGeneration; }
  void endOpening(int requestGeneration) {
    if (openingRequest_ == requestGeneration) openingRequest_.reset();
  }
  void forgetOpening() { openingRequest_.reset(); }

  // Automatic retries of a failed switch: how many ran, whether one runs
  // now, and the timer that starts the next.
  int automaticRetryCount() const { return automaticRetryCount_; }
  bool automaticRetryActive() const { return automaticRetryActive_; }
  // Counts one more retry; gives the number of those before it.
  int countAutomaticRetry() { return automaticRetryCount_++; }
  void markAutomaticRetryActive() { automaticRetryActive_ = true; }
  void keepRetryTimer(std::unique_ptr<PlayerTimer> timer) { retryTimer_ = std::move(timer); }
  void stopRetryTimer() { retryTimer_.reset(); }
  // New media or a retry by hand: automatic retries may run again.
  void resetAutomaticRetries() {
    automaticRetryCount_ = 0;
    stopRetryTimer();
    automaticRetryActive_ = false;
  }

 private:
  int requestGeneration_ = 0;
  int mediaGeneration_ = 0;
  std::optional<QString> requestedSignature_;
  std::optional<QString> activeSignature_;
  bool activeMediaLoaded_ = false;
  qint64 activeMediaLeftAtMs_ = 0;
  std::optional<MediaCallbacks> callbacks_;
  bool switching_ = false;
  bool readyForEvents_ = false;
  std::optional<Pending> queuedSwitch_;
  std::optional<int> openingRequest_;
  int automaticRetryCount_ = 0;
  bool automaticRetryActive_ = false;
  std::unique_ptr<PlayerTimer> retryTimer_;
};

}  // namespace vorn
