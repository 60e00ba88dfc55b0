#pragma once

#include <chrono>
#include <memory>
#include <optional>

#include "app/services/player/player_clock.h"
#include "app/services/player/video_skip_settings.h"
#include "platform/async/completion.h"

namespace vorn {

// What the opening and ending skip keeps for the component's video: the
// stored settings, whether each skip already ran for the media now playing,
// and the window in which the opening button shows.
class VideoPlayerSkipState {
 public:
  using Pending = platform::Completion<void>;
  using TimePoint = std::chrono::milliseconds;  // PlayerClock::now()

  const VideoSkipSettings& settings() const { return settings_; }
  void setSettings(const VideoSkipSettings& settings) { settings_ = settings; }

  // The reading of the settings still under way or done, none before the first.
  const std::optional<Pending>& settingsLoad() const { return settingsLoad_; }
  void setSettingsLoad(Pending load) { settingsLoad_ = std::move(load); }

  bool openingSkipped() const { return openingSkipped_; }
  bool endingSkipped() const { return endingSkipped_; }
  void markOpeningSkipped() { openingSkipped_ = true; }
  void markEndingSkipped() { endingSkipped_ = true; }

  // The opening button shows until this time; its timer redraws then.
  const std::optional<TimePoint>& openingVisibleUntil() const { return openingVisibleUntil_; }
  void openOpeningWindow(TimePoint until) {
    openingVisibleUntil_ = until;
    openingTimer_.reset();
  }
  void keepOpeningTimer(std::unique_ptr<PlayerTimer> timer) { openingTimer_ = std::move(timer); }
  void closeOpeningWindow() {
    openingVisibleUntil_.reset();
    openingTimer_.reset();
  }
  void stopOpeningTimer() { openingTimer_.reset(); }

  // Both skips may run again (a new media, new settings); the window is closed.
  void rearm() {
    openingSkipped_ = false;
    endingSkipped_ = false;
    closeOpeningWindow();
  }

 private:
  VideoSkipSettings settings_;
  std::optional<Pending> settingsLoad_;
  bool openingSkipped_ = false;
  bool endingSkipped_ = false;
  std::optional<TimePoint> openingVisibleUntil_;
  std::unique_ptr<PlayerTimer> openingTimer_;
};

}  // namespace vorn
