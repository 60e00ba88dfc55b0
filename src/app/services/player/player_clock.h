#pragma once

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>

namespace vorn {

// A pending single-shot timer; destroying it cancels it.
class PlayerTimer {
 public:
  virtual ~PlayerTimer() = default;
};

// The player's wall clock and the timers it drives: retries, the auto-play
// watchdog and the completion cooldown all read this clock, so tests run the
// player on a clock they move by hand.
class PlayerClock {
 public:
  virtual ~PlayerClock() = default;

  // Wall-clock time in ms since 1970.
  virtual std::chrono::milliseconds now() const = 0;
  // Calls `onFire` once after `delay` on the event loop, unless the returned
  // timer was destroyed before.
  virtual std::unique_ptr<PlayerTimer> startTimer(std::chrono::milliseconds delay,
                                                  std::function<void()> onFire) = 0;
  // Resumes after `delay`. Always resumes (a clock that goes away first
  // resumes its waiters), so waiting coroutines re-check their owner.
  virtual QCoro::Task<void> delay(std::chrono::milliseconds delay) = 0;
};

// The system clock and Qt timers.
class SystemPlayerClock final : public PlayerClock {
 public:
  std::chrono::milliseconds now() const override;
  std::unique_ptr<PlayerTimer> startTimer(std::chrono::milliseconds delay,
                                          std::function<void()> onFire) override;
  QCoro::Task<void> delay(std::chrono::milliseconds delay) override;
};

}  // namespace vorn
