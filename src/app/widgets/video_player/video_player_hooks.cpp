// The component's hooks into the parts built around it. Each is empty (or
// finished at once) until its part fills it in; the core calls them at the
// points named in video_player_widget.h.
#include "app/widgets/video_player/video_player_danmaku.h"
#include "app/widgets/video_player/video_player_widget.h"

namespace vorn {

namespace {

VideoPlayerWidget::Pending finishedLoad() {
  VideoPlayerWidget::Pending done;
  done.complete();
  return done;
}

}  // namespace

// Player preferences (volume, rate, fit, shortcuts, ...): started at creation,
// awaited by every switch; sets _preferencesLoaded once loaded.
VideoPlayerWidget::Pending VideoPlayerWidget::_loadPreferences() {
  state_->_preferencesLoaded = true;
  return finishedLoad();
}

// Skip settings of parameters().videoId: at creation and when the id changes.
VideoPlayerWidget::Pending VideoPlayerWidget::_loadSkipConfig() { return finishedLoad(); }

// Danmaku of parameters().danmakuVideoUrl: at the start of every switch and
// when only the danmaku parameters change.
void VideoPlayerWidget::_reloadDanmaku() {
  if (danmaku_) danmaku_->reload();
}

// A volume report changed _volume.
void VideoPlayerWidget::_savePreferences() {}

// Every track-list report.
void VideoPlayerWidget::_restoreTrackPreferences(const PlayerRef&, const platform::MediaTracks&) {}

// Every position passed to the parent: opening button window, automatic
// opening and ending skips.
void VideoPlayerWidget::_runSkipRule(qint64) {}
bool VideoPlayerWidget::_shouldShowSkipOpening() const { return false; }
bool VideoPlayerWidget::_shouldShowSkipEnding() const { return false; }

// Control-bar slots of the options sheet, track pickers, screenshots, skip
// settings and danmaku.
void VideoPlayerWidget::_takeScreenshot() {}
void VideoPlayerWidget::_showPlaybackOptions() {}
void VideoPlayerWidget::_showAudioTracks() {}
void VideoPlayerWidget::_showSubtitleTracks() {}
void VideoPlayerWidget::_showSkipSettingsDialog() {}
bool VideoPlayerWidget::_danmakuEnabled() const { return danmaku_ && danmaku_->settings().enabled; }
QWidget* VideoPlayerWidget::_buildDanmakuToggleButton() {
  return danmaku_ ? danmaku_->buildToggleButton() : nullptr;
}
QWidget* VideoPlayerWidget::_buildDanmakuSettingsButton() {
  return danmaku_ ? danmaku_->buildSettingsButton() : nullptr;
}

namespace {

// The engine's own tracks, without its "auto" and "no" entries.
QList<platform::MediaTrack> ownTracks(const QList<platform::MediaTrack>& tracks) {
  QList<platform::MediaTrack> own;
  for (const auto& track : tracks) {
    if (track.id != QLatin1String("auto") && track.id != QLatin1String("no")) own.push_back(track);
  }
  return own;
}

}  // namespace

QList<platform::MediaTrack> VideoPlayerWidget::_selectableAudioTracks() const {
  return ownTracks(state_->_tracks.audio);
}

QList<platform::MediaTrack> VideoPlayerWidget::_selectableSubtitleTracks() const {
  return ownTracks(state_->_tracks.subtitle);
}

}  // namespace vorn
