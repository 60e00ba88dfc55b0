#pragma once

#include "platform/platform_api.h"
#include <QObject>
#include <QPointer>
#include <memory>

#include "platform/media/media_player.h"
#include "platform/media/video_output_settings.h"

namespace vorn::platform {

// The video side of one player: hardware acceleration and the picture
// settings of the video view, and the renderers that surfaces draw through.
class VORN_PLATFORM_API VideoController : public QObject {
  Q_OBJECT

 public:
  VideoController(MediaPlayer& player, bool hardwareAcceleration, QObject* parent = nullptr);

  // Null once the player is gone.
  MediaPlayer* player() const { return player_; }
  bool hardwareAcceleration() const { return settings_.hardwareAcceleration; }
  const VideoOutputSettings& outputSettings() const { return settings_; }

  // Hardware acceleration stays as created.
  void setOutputSettings(VideoOutputSettings settings);
  // nullptr when the player has no picture or is released.
  std::unique_ptr<VideoRenderer> createRenderer();
  // The same for a picture drawn into images (VideoImageView).
  std::unique_ptr<VideoImageRenderer> createImageRenderer();

 private:
  QPointer<MediaPlayer> player_;
  VideoOutputSettings settings_;
};

}  // namespace vorn::platform
