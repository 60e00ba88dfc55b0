#include "platform/async/serial_queue.h"

#include <deque>
#include <vector>

#include "platform/async/fire_and_forget.h"

namespace vorn::platform {

namespace detail {

struct SerialQueueState {
  using Job = std::function<QCoro::Task<void>(std::function<void(std::exception_ptr)>)>;

  SerialQueue::FailurePolicy policy;
  std::deque<Job> jobs;
  bool running = false;
  std::exception_ptr keptFailure;
  std::vector<Completion<void>> idleWaiters;
};

}  // namespace detail

namespace {

// Runs the queued jobs one at a time until none is left. A loop rather than a
// chain of continuations, so a long run of jobs that end at once does not
// deepen the stack. Holds the state, so queued jobs outlive the queue object.
QCoro::Task<void> drain(std::shared_ptr<detail::SerialQueueState> state) {
  const std::weak_ptr<detail::SerialQueueState> weakState = state;
  const auto record = [weakState](std::exception_ptr error) {
    const auto current = weakState.lock();
    if (current && current->policy == SerialQueue::FailurePolicy::keepUntilFlush) {
      current->keptFailure = std::move(error);
    }
  };
  while (!state->jobs.empty()) {
    auto job = std::move(state->jobs.front());
    state->jobs.pop_front();
    QCoro::Task<void> step = job(record);
    co_await step;
  }
  state->running = false;
  const auto waiters = std::exchange(state->idleWaiters, {});
  for (auto waiter : waiters) waiter.complete();
}

}  // namespace

SerialQueue::SerialQueue(FailurePolicy policy)
    : state_(std::make_shared<detail::SerialQueueState>()) {
  state_->policy = policy;
}

SerialQueue::~SerialQueue() = default;

void SerialQueue::enqueue(Job job) {
  state_->jobs.push_back(std::move(job));
  if (state_->running) return;
  state_->running = true;
  fireAndForget(drain(state_), QStringLiteral("serial queue"));
}

QCoro::Task<void> SerialQueue::flush() {
  const auto state = state_;
  std::function<QCoro::Task<void>()> marker = []() -> QCoro::Task<void> { co_return; };
  QCoro::Task<void> reached = run<void>(std::move(marker));
  co_await reached;
  // Resumed while the marker's step ends, before the next operation starts.
  if (const auto failure = std::exchange(state->keptFailure, nullptr)) {
    std::rethrow_exception(failure);
  }
}

QCoro::Task<void> SerialQueue::whenIdle() {
  if (!state_->running) co_return;
  Completion<void> idle;
  state_->idleWaiters.push_back(idle);
  co_await idle;
}

bool SerialQueue::isIdle() const { return !state_->running; }

}  // namespace vorn::platform
