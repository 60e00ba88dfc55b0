#pragma once

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace vorn::platform {

// A result that is set once and can be awaited by any number of coroutines,
// each of which gets its own copy of the value or the same failure rethrown.
//
// Completion is a cheap handle: copies share one state. Waiters are resumed in
// the order they started waiting, synchronously from complete()/fail(). A
// waiter of a completion that is never set stays suspended.
//
// Not thread-safe: set and await it on one thread (the owner's event loop).
template <class T>
class Completion {
 public:
  using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

  Completion() : state_(std::make_shared<State>()) {}

  bool isDone() const { return state_->outcome.has_value(); }

  // Sets the value; false (and nothing changes) when already set.
  bool complete(Value value) { return settle(Outcome(std::in_place_index<0>, std::move(value))); }
  bool complete() requires std::is_void_v<T> { return complete(std::monostate{}); }

  // Sets the failure; false (and nothing changes) when already set.
  bool fail(std::exception_ptr error) {
    return settle(Outcome(std::in_place_index<1>, std::move(error)));
  }

  // Whether both handles share one state.
  bool operator==(const Completion& other) const { return state_ == other.state_; }

  class Awaiter {
   public:
    explicit Awaiter(std::shared_ptr<typename Completion::State> state)
        : state_(std::move(state)) {}
    bool await_ready() const noexcept { return state_->outcome.has_value(); }
    void await_suspend(std::coroutine_handle<> waiter) { state_->waiters.push_back(waiter); }
    T await_resume() const {
      const auto& outcome = *state_->outcome;
      if (outcome.index() == 1) std::rethrow_exception(std::get<1>(outcome));
      if constexpr (!std::is_void_v<T>) return std::get<0>(outcome);
    }

   private:
    std::shared_ptr<typename Completion::State> state_;
  };

  Awaiter operator co_await() const { return Awaiter(state_); }

 private:
  using Outcome = std::variant<Value, std::exception_ptr>;

  struct State {
    std::optional<Outcome> outcome;
    std::vector<std::coroutine_handle<>> waiters;
  };

  bool settle(Outcome outcome) {
    // The resumed waiters may destroy the object holding this handle.
    const auto state = state_;
    if (state->outcome) return false;
    state->outcome.emplace(std::move(outcome));
    const auto waiters = std::exchange(state->waiters, {});
    for (const auto waiter : waiters) waiter.resume();
    return true;
  }

  std::shared_ptr<State> state_;
};

}  // namespace vorn::platform
