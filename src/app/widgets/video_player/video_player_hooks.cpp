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

// Key presses on the video view; true when handled.
bool VideoPlayerWidget::_handleKeyEvent(QKeyEvent&) { return false; }

// A volume report changed _volume.
void VideoPlayerWidget::_savePreferences() {}

// Every track-list report.
void VideoPlayerWidget::_restoreTrackPreferences(const PlayerRef&, const platform::MediaTracks&) {}

// Every position passed to the parent: opening button window, automatic
// opening and ending skips.
void VideoPlayerWidget::_runSkipRule(qint64) {}
bool VideoPlayerWidget::_shouldShowSkipOpening() const { return false; }
bool VideoPlayerWidget::_shouldShowSkipEnding() const { return false; }

// The 2 s operation message over the picture.
void VideoPlayerWidget::_showOperationMessage(const QString&) {}

}  // namespace vorn
