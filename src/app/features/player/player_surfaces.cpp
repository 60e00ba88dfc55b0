#include "app/features/player/player_surfaces.h"

namespace vorn {

PlayerSurfaces::PlayerSurfaces(std::function<void()> onAllClosed)
    : shared_(std::make_shared<Shared>()) {
  shared_->onAllClosed = std::move(onAllClosed);
}

bool PlayerSurfaces::anyOpen() const { return shared_->open > 0; }

PlayerSurfaces::Hold PlayerSurfaces::hold() {
  ++shared_->open;
  // A hold released after the player went finds nothing to call.
  return Hold(nullptr, [weak = std::weak_ptr<Shared>(shared_)](void*) {
    const std::shared_ptr<Shared> shared = weak.lock();
    if (!shared || --shared->open > 0 || !shared->onAllClosed) return;
    const std::function<void()> closed = shared->onAllClosed;
    closed();
  });
}

}  // namespace vorn
