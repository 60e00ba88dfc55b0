// Danmaku and track-list pieces the core and the control bar call.
#include "app/features/player/video_player_danmaku.h"
#include "app/features/player/video_player_support.h"
#include "app/features/player/video_player_widget.h"

namespace vorn {

// Danmaku of parameters().danmakuVideoUrl: at the start of every switch and
// when only the danmaku parameters change.
void VideoPlayerWidget::_reloadDanmaku() {
  if (danmaku_) danmaku_->reload();
}

// Danmaku pill and settings button of the control bar.
bool VideoPlayerWidget::_danmakuEnabled() const { return danmaku_ && danmaku_->settings().enabled; }
QWidget* VideoPlayerWidget::_buildDanmakuToggleButton() {
  return danmaku_ ? danmaku_->buildToggleButton() : nullptr;
}
QWidget* VideoPlayerWidget::_buildDanmakuSettingsButton() {
  return danmaku_ ? danmaku_->buildSettingsButton() : nullptr;
}

QList<platform::MediaTrack> VideoPlayerWidget::_selectableAudioTracks() const {
  return video_player_support::selectableTracks(state_->_tracks.audio);
}

QList<platform::MediaTrack> VideoPlayerWidget::_selectableSubtitleTracks() const {
  return video_player_support::selectableTracks(state_->_tracks.subtitle);
}

}  // namespace vorn
