#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

class QObject;

namespace vorn::platform {

struct CancelState;

// Cancels the request (or requests) that carry it: in any stage, before sending or in flight.
// Copies share one state, so any copy can cancel. cancel() may be called from any thread; the
// callbacks run on the thread of the context they were registered with.
class CancelToken {
 public:
  // Keeps a cancel callback registered; dropping it unregisters the callback.
  class Subscription {
   public:
    Subscription() = default;
    Subscription(Subscription&& other) noexcept;
    Subscription& operator=(Subscription&& other) noexcept;
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription();

   private:
    friend class CancelToken;
    Subscription(std::shared_ptr<CancelState> token, std::uint64_t id);
    void release();
    std::shared_ptr<CancelState> token_;
    std::uint64_t id_ = 0;
  };

  CancelToken();

  // Marks the token cancelled (the first call wins; later calls change nothing).
  void cancel(const QString& reason = {}) const;
  bool isCancelled() const;
  // The reason given to cancel(); empty while not cancelled or when none was given.
  QString reason() const;

  // Runs `callback` once on `context`'s event loop after the token is cancelled; when it already
  // is, the callback is queued at once. Nothing runs after the subscription or the context dies.
  [[nodiscard]] Subscription onCancel(QObject* context, std::function<void()> callback) const;

  bool operator==(const CancelToken& other) const { return state_ == other.state_; }

 private:
  static void post(const std::shared_ptr<CancelState>& state, std::uint64_t id, QObject* context);

  std::shared_ptr<CancelState> state_;
};

}  // namespace vorn::platform
