#pragma once

#include <QObject>
#include <functional>
#include <memory>

namespace vorn {

// The sheets and dialogs open over one player. While any is open the keys are
// theirs: the player neither takes the focus nor runs a shortcut. When the
// last one closes, `onAllClosed` hands the keys back to the player.
class PlayerSurfaces {
 public:
  // A surface counts as open while a copy of its hold lives.
  using Hold = std::shared_ptr<void>;

  explicit PlayerSurfaces(std::function<void()> onAllClosed);
  PlayerSurfaces(const PlayerSurfaces&) = delete;
  PlayerSurfaces& operator=(const PlayerSurfaces&) = delete;

  bool anyOpen() const;
  // A hold that may outlive the player (a dialog left open when its page goes).
  Hold hold();

  // `surface` counts as open until it sends `closed` or is destroyed.
  template <class Surface, class Signal>
  void holdUntil(Surface* surface, Signal closed) {
    auto held = std::make_shared<Hold>(hold());
    const auto release = [held] { held->reset(); };
    QObject::connect(surface, closed, surface, release);
    QObject::connect(surface, &QObject::destroyed, release);
  }

 private:
  struct Shared {
    int open = 0;
    std::function<void()> onAllClosed;
  };
  std::shared_ptr<Shared> shared_;
};

}  // namespace vorn
