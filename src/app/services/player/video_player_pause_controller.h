#pragma once

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace vorn {

// The window's external pause switch over its embedded player: the player
// window pauses the player when it hides, closes or answers the boss key, and
// lifts the pause when it is shown again, which resumes playback only when the
// player was playing (or about to play) when the pause began.
//
// One component is attached at a time; attaching another replaces it.
class VideoPlayerPauseController {
 public:
  using Handler = std::function<QCoro::Task<void>(bool paused)>;
  // Handlers are compared by identity, so a component keeps one for its life.
  using HandlerRef = std::shared_ptr<Handler>;

  VideoPlayerPauseController();

  bool isPaused() const;
  bool playing() const;
  bool resumeAfterPause() const;

  // Replaces the attached handler; when the pause is on, starts it with true
  // at once (its failure is ignored).
  void attach(HandlerRef handler);
  // Detaches `handler` when it is the attached one.
  void detach(const HandlerRef& handler);
  // Nothing when `paused` is the current value. Waits for the attached
  // handler and fails with its failure (resumeAfterPause then keeps its value).
  QCoro::Task<void> setPaused(bool paused);
  // The engine's playing reports; ignored while the pause is on.
  void updatePlaying(bool value);
  // The auto-play intent of a media switch.
  void updatePlaybackIntent(bool value);

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace vorn
