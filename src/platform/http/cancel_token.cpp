#include "platform/http/cancel_token.h"

#include <QMetaObject>
#include <QObject>
#include <map>
#include <mutex>

namespace vorn::platform {

// Shared by all copies of a token and by its subscriptions.
struct CancelState {
  struct Callback {
    QObject* context;
    std::function<void()> run;
  };

  std::mutex mutex;
  bool cancelled = false;
  QString reason;
  std::uint64_t nextId = 1;
  std::map<std::uint64_t, Callback> callbacks;
};

// Queues the callback on its context. The queued call runs only while the subscription is still
// registered, so dropping the subscription stops a call that is already on its way. Posting an
// event is thread-safe and never calls back into this code, so it happens under the lock; that
// keeps the context from being destroyed between the check and the post (a subscription's
// release takes the same lock, and the owner of the context drops it first).
void CancelToken::post(const std::shared_ptr<CancelState>& state, std::uint64_t id,
                       QObject* context) {
  QMetaObject::invokeMethod(
      context,
      [state, id] {
        std::function<void()> run;
        {
          std::lock_guard lock(state->mutex);
          auto found = state->callbacks.find(id);
          if (found == state->callbacks.end()) return;
          run = std::move(found->second.run);
          state->callbacks.erase(found);
        }
        run();
      },
      Qt::QueuedConnection);
}

CancelToken::Subscription::Subscription(std::shared_ptr<CancelState> token, std::uint64_t id)
    : token_(std::move(token)), id_(id) {}

CancelToken::Subscription::Subscription(Subscription&& other) noexcept
    : token_(std::move(other.token_)), id_(other.id_) {
  other.id_ = 0;
}

CancelToken::Subscription& CancelToken::Subscription::operator=(Subscription&& other) noexcept {
  if (this != &other) {
    release();
    token_ = std::move(other.token_);
    id_ = other.id_;
    other.id_ = 0;
  }
  return *this;
}

CancelToken::Subscription::~Subscription() { release(); }

void CancelToken::Subscription::release() {
  if (!token_) return;
  std::lock_guard lock(token_->mutex);
  token_->callbacks.erase(id_);
  token_.reset();
}

CancelToken::CancelToken() : state_(std::make_shared<CancelState>()) {}

void CancelToken::cancel(const QString& reason) const {
  std::lock_guard lock(state_->mutex);
  if (state_->cancelled) return;
  state_->cancelled = true;
  state_->reason = reason;
  for (const auto& [id, callback] : state_->callbacks) post(state_, id, callback.context);
}

bool CancelToken::isCancelled() const {
  std::lock_guard lock(state_->mutex);
  return state_->cancelled;
}

QString CancelToken::reason() const {
  std::lock_guard lock(state_->mutex);
  return state_->reason;
}

CancelToken::Subscription CancelToken::onCancel(QObject* context,
                                                std::function<void()> callback) const {
  std::lock_guard lock(state_->mutex);
  const auto id = state_->nextId++;
  state_->callbacks.emplace(id, CancelState::Callback{context, std::move(callback)});
  if (state_->cancelled) post(state_, id, context);
  return Subscription(state_, id);
}

}  // namespace vorn::platform
