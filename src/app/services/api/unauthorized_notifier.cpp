#include "app/services/api/unauthorized_notifier.h"

#include <exception>
#include <utility>

namespace vorn {

UnauthorizedNotifier::UnauthorizedNotifier() : state_(std::make_shared<State>()) {}

quint64 UnauthorizedNotifier::set(Action action) {
  state_->action = std::move(action);
  state_->handle = ++state_->lastHandle;
  return state_->handle;
}

bool UnauthorizedNotifier::clearIfHolds(quint64 handle) {
  if (!state_->action || state_->handle != handle) return false;
  clear();
  return true;
}

void UnauthorizedNotifier::clear() {
  state_->action = nullptr;
  state_->handle = 0;
}

bool UnauthorizedNotifier::holdsAction() const { return static_cast<bool>(state_->action); }

bool UnauthorizedNotifier::isRunning() const { return state_->running; }

QCoro::Task<void> UnauthorizedNotifier::notify() {
  // Only the shared state is used after the wait: the notifier may be gone.
  const std::shared_ptr<State> state = state_;
  if (state->running) co_return;
  // A copy: the slot may be replaced or emptied while the action runs.
  const Action action = state->action;
  if (!action) co_return;
  state->running = true;
  std::exception_ptr failure;
  try {
    co_await action();
  } catch (...) {
    failure = std::current_exception();
  }
  state->running = false;
  if (failure) std::rethrow_exception(failure);
}

}  // namespace vorn
