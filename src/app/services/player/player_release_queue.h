#pragma once

#include <qcoro/qcorotask.h>

#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include "platform/async/completion.h"
#include "platform/core/json_fwd.h"

namespace vorn::platform {
class MediaPlayer;
}

namespace vorn {

class PlayerLog;

// The window's release queue of engine players and its bookkeeping of running
// player creations. Releases run strictly one after another (pause, stop,
// release, each step even when an earlier one failed); a creation waits for
// the tail as it was when it started. One per window (AppContext), shared by
// every player component of the window.
class PlayerReleaseQueue {
 public:
  using PlayerRef = std::shared_ptr<platform::MediaPlayer>;
  using Pending = platform::Completion<void>;
  // Failed steps are written to `log` (and awaited).
  explicit PlayerReleaseQueue(std::shared_ptr<PlayerLog> log = {});
  ~PlayerReleaseQueue();

  PlayerReleaseQueue(const PlayerReleaseQueue&) = delete;
  PlayerReleaseQueue& operator=(const PlayerReleaseQueue&) = delete;

  // Appends the release of `player`, after `waitFor` when given (its failure
  // ignored). Gives the new tail, which never fails; a failed step is kept
  // for the next waitForDesktopVideoPlayersDisposed.
  Pending disposePlayer(PlayerRef player, std::optional<Pending> waitFor = std::nullopt);
  // The tail of the queue now.
  Pending tail() const;

  // Ends when no creation runs and no release is pending; then fails with the
  // first collected failure (creations first), clearing them all.
  QCoro::Task<void> waitForDesktopVideoPlayersDisposed();

  // Creation bookkeeping, kept by the player components.
  void addInitialization(const Pending& creation);
  void removeInitialization(const Pending& creation);
  void addInitializationError(std::exception_ptr error);
  int pendingInitializationCount() const;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace vorn
