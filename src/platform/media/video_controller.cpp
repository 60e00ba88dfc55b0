#include "platform/media/video_controller.h"

namespace vorn::platform {

VideoController::VideoController(MediaPlayer& player, bool hardwareAcceleration, QObject* parent)
    : QObject(parent), player_(&player) {
  settings_.hardwareAcceleration = hardwareAcceleration;
  player.setVideoOutput(settings_);
}

void VideoController::setOutputSettings(VideoOutputSettings settings) {
  settings.hardwareAcceleration = settings_.hardwareAcceleration;
  settings_ = settings;
  if (player_ && !player_->isReleased()) player_->setVideoOutput(settings_);
}

std::unique_ptr<VideoRenderer> VideoController::createRenderer() {
  if (!player_ || player_->isReleased()) return nullptr;
  return player_->createVideoRenderer();
}

std::unique_ptr<VideoImageRenderer> VideoController::createImageRenderer() {
  if (!player_ || player_->isReleased()) return nullptr;
  return player_->createVideoImageRenderer();
}

}  // namespace vorn::platform
