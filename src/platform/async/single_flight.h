#pragma once

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "platform/async/captured_outcome.h"
#include "platform/async/completion.h"

namespace vorn::platform {

// At most one operation of a kind in flight: a caller that arrives while one
// runs joins it and gets the same value, or the same failure rethrown. When
// the operation ends it is forgotten (success or failure), so the next call
// starts afresh.
//
// reset() forgets the running operation at once: its joiners still get its
// outcome, the next call starts a new one, and the old one's end does not
// clear the newer one. Destroying the SingleFlight while an operation runs is
// safe; the operation goes on and its callers still get its outcome.
//
// Use on one thread (the owner's event loop).
template <class T>
class SingleFlight {
 public:
  using Operation = std::function<QCoro::Task<T>()>;

  QCoro::Task<T> run(Operation start) {
    std::optional<Completion<T>> flight = slot_->running;
    if (!flight) {
      flight.emplace();
      slot_->running = *flight;
      // The flight holds `start` until the operation ends, so captures of a
      // coroutine lambda stay valid for its whole run.
      fly(std::move(start), *flight, slot_);
    }
    // Only the local handle is touched after this point: the SingleFlight may
    // be gone when the wait ends.
    co_return co_await *flight;
  }

  bool isRunning() const { return slot_->running.has_value(); }

  void reset() { slot_->running.reset(); }

 private:
  struct Slot {
    std::optional<Completion<T>> running;
  };

  static QCoro::Task<void> fly(Operation start, Completion<T> flight, std::weak_ptr<Slot> slot) {
    CapturedOutcome<T> captured = co_await captureOutcome(start);
    // Forget the flight before resuming its callers, so a caller that runs
    // again starts a new one. Forget it only if it is still the remembered one.
    if (const auto current = slot.lock(); current && current->running == flight) {
      current->running.reset();
    }
    captured.settle(flight);
  }

  std::shared_ptr<Slot> slot_ = std::make_shared<Slot>();
};

}  // namespace vorn::platform
