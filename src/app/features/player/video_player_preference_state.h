#pragma once

#include <QString>
#include <optional>

#include "platform/async/completion.h"
#include "platform/media/video_output_settings.h"

namespace vorn {

// The options stored with the player's preferences (the picture's aspect
// ratio and fit, the screenshot folder) and the reading of those preferences.
class VideoPlayerPreferenceState {
 public:
  using Pending = platform::Completion<void>;

  const QString& aspectRatio() const { return aspectRatio_; }
  void setAspectRatio(const QString& ratio) { aspectRatio_ = ratio; }
  platform::VideoFit videoFit() const { return videoFit_; }
  void setVideoFit(platform::VideoFit fit) { videoFit_ = fit; }
  // None: the system's downloads or documents folder.
  const std::optional<QString>& screenshotDirectory() const { return screenshotDirectory_; }
  void setScreenshotDirectory(std::optional<QString> folder) {
    screenshotDirectory_ = std::move(folder);
  }

  // Whether the stored preferences were read; the engine's reports of rate
  // and volume are saved only after.
  bool loaded() const { return loaded_; }
  void markLoaded() { loaded_ = true; }
  // The reading under way or done, none before it starts.
  const std::optional<Pending>& load() const { return load_; }
  void setLoad(Pending load) { load_ = std::move(load); }

 private:
  QString aspectRatio_ = QStringLiteral("自动");
  platform::VideoFit videoFit_ = platform::VideoFit::Contain;
  std::optional<QString> screenshotDirectory_;
  bool loaded_ = false;
  std::optional<Pending> load_;
};

}  // namespace vorn
