#include "app/services/player/video_player_pause_controller.h"

#include "platform/async/fire_and_forget.h"

namespace vorn {

struct VideoPlayerPauseController::State {
  bool isPaused = false;
  bool playing = false;
  bool resumeAfterPause = false;
  HandlerRef pauseHandler;
};

namespace {

QCoro::Task<void> runHandler(VideoPlayerPauseController::HandlerRef handler, bool paused) {
  co_await (*handler)(paused);
}

QCoro::Task<void> setPausedWith(std::shared_ptr<VideoPlayerPauseController::State> state,
                                bool paused);

}  // namespace

VideoPlayerPauseController::VideoPlayerPauseController() : state_(std::make_shared<State>()) {}

bool VideoPlayerPauseController::isPaused() const { return state_->isPaused; }
bool VideoPlayerPauseController::playing() const { return state_->playing; }
bool VideoPlayerPauseController::resumeAfterPause() const { return state_->resumeAfterPause; }

void VideoPlayerPauseController::attach(HandlerRef handler) {
  state_->pauseHandler = handler;
  if (state_->isPaused && handler) {
    platform::fireAndForget(runHandler(handler, true), QStringLiteral("外部暂停"),
                            [](std::exception_ptr) {});
  }
}

void VideoPlayerPauseController::detach(const HandlerRef& handler) {
  if (state_->pauseHandler == handler) state_->pauseHandler.reset();
}

QCoro::Task<void> VideoPlayerPauseController::setPaused(bool paused) {
  return setPausedWith(state_, paused);
}

void VideoPlayerPauseController::updatePlaying(bool value) {
  if (!state_->isPaused) state_->playing = value;
}

void VideoPlayerPauseController::updatePlaybackIntent(bool value) {
  if (state_->isPaused) state_->resumeAfterPause = value;
  state_->playing = value;
}

namespace {

QCoro::Task<void> setPausedWith(std::shared_ptr<VideoPlayerPauseController::State> state,
                                bool paused) {
  if (paused == state->isPaused) co_return;
  if (paused) state->resumeAfterPause = state->playing;
  state->isPaused = paused;
  if (const auto handler = state->pauseHandler) {
    QCoro::Task<void> running = runHandler(handler, paused);
    co_await running;
  }
  if (!paused) state->resumeAfterPause = false;
}

}  // namespace

}  // namespace vorn
