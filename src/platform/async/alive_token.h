#pragma once

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QPointer>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace vorn::platform {

// A cheap copyable handle that tells whether its owner is still alive. Taken
// from a LifetimeGuard (alive until the guard is destroyed or ended) or from
// any QObject (alive until QObject's own destructor runs, which is after a
// subclass's members are gone: an owner whose coroutines use its members
// holds a LifetimeGuard). A default token is never alive.
//
// Coroutines owned by a widget or page keep a token in their frame and check
// it after every co_await, before touching the owner.
class AliveToken {
 public:
  AliveToken() = default;
  explicit AliveToken(const QObject* owner);

  bool alive() const;
  explicit operator bool() const { return alive(); }

 private:
  friend class LifetimeGuard;
  explicit AliveToken(std::weak_ptr<const void> life) : life_(std::move(life)) {}

  std::weak_ptr<const void> life_;
  QPointer<const QObject> object_;
  bool tracksObject_ = false;
};

// The check a service makes after each wait: throws StateError with `gone`
// once the owner has gone, so that nothing touches it.
void requireAlive(const AliveToken& alive, const char* gone);

// Awaits `task` for an owner that may go away meanwhile. While the owner is
// alive after the wait, gives the task's value (or rethrows its failure);
// once the owner is gone, gives nothing and drops the value or failure, so no
// handler of the owner runs for a closed page:
//
//   const auto videos = co_await whileAlive(alive, api.fetchVideos());
//   if (!videos) co_return;  // the page is gone: touch nothing
//
// For a void task the result is whether the owner is still alive.
template <class T>
QCoro::Task<std::conditional_t<std::is_void_v<T>, bool, std::optional<T>>> whileAlive(
    AliveToken owner, QCoro::Task<T> task) {
  if constexpr (std::is_void_v<T>) {
    try {
      co_await task;
    } catch (...) {
      if (!owner.alive()) co_return false;
      throw;
    }
    co_return owner.alive();
  } else {
    std::optional<T> value;
    try {
      value.emplace(co_await task);
    } catch (...) {
      if (!owner.alive()) co_return std::nullopt;
      throw;
    }
    if (!owner.alive()) co_return std::nullopt;
    co_return value;
  }
}

template <class T>
auto whileAlive(const QObject* owner, QCoro::Task<T> task) {
  return whileAlive<T>(AliveToken(owner), std::move(task));
}

}  // namespace vorn::platform
