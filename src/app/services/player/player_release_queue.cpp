#include "app/services/player/player_release_queue.h"

#include <algorithm>
#include <vector>

#include "app/services/player/player_debug.h"
#include "app/services/player/player_log.h"
#include "platform/core/errors.h"
#include "platform/core/json.h"
#include "platform/media/media_player.h"

namespace vorn {

struct PlayerReleaseQueue::State {
  std::shared_ptr<PlayerLog> log;
  Pending tail;
  std::vector<std::exception_ptr> disposalErrors;
  std::vector<Pending> pendingInitializations;
  std::vector<std::exception_ptr> initializationErrors;
};

namespace {

using State = PlayerReleaseQueue::State;
using Pending = PlayerReleaseQueue::Pending;
using PlayerRef = PlayerReleaseQueue::PlayerRef;

Pending finished() {
  Pending done;
  done.complete();
  return done;
}

vorn::Json playerFields(const QString& playerHash) {
  vorn::Json fields = vorn::Json::object();
  fields["playerHash"] = playerHash.toStdString();
  return fields;
}

QCoro::Task<void> writeStepError(std::shared_ptr<State> state, QString step,
                                 std::exception_ptr error, QString playerHash) {
  if (!state->log) co_return;
  try {
    QCoro::Task<void> written =
        state->log->write(DiagnosticLevel::error, QStringLiteral("播放器") + step + QStringLiteral("失败"),
                          playerFields(playerHash), error);
    co_await written;
  } catch (...) {
    qCDebug(lcPlayer).noquote() << QStringLiteral("播放器释放错误日志写入失败: ") +
                                       platform::errorText(std::current_exception());
  }
}

// Runs one release step; never fails. Keeps the first failure.
QCoro::Task<void> runStep(std::shared_ptr<State> state, QString step, QCoro::Task<void> operation,
                          std::exception_ptr* firstFailure, QString playerHash) {
  std::exception_ptr failure;
  try {
    co_await operation;
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) co_return;
  if (!*firstFailure) *firstFailure = failure;
  qCDebug(lcPlayer).noquote() << QStringLiteral("播放器") + step + QStringLiteral("失败: ") +
                                     platform::errorText(failure);
  QCoro::Task<void> logged = writeStepError(state, step, failure, playerHash);
  co_await logged;
}

QCoro::Task<void> ignoringFailure(Pending pending) {
  try {
    co_await pending;
  } catch (...) {
  }
}

QCoro::Task<void> releaseTask(std::shared_ptr<State> state, Pending previous, PlayerRef player,
                              std::optional<Pending> waitFor, Pending done) {
  co_await previous;  // never fails
  if (waitFor) {
    QCoro::Task<void> waited = ignoringFailure(*waitFor);
    co_await waited;
  }
  const QString playerHash = playerIdentityKey(player.get());
  std::exception_ptr firstFailure;
  {
    QCoro::Task<void> step = runStep(state, QStringLiteral("暂停"), player->pause(), &firstFailure,
                                     playerHash);
    co_await step;
  }
  {
    QCoro::Task<void> step =
        runStep(state, QStringLiteral("停止"), player->stop(), &firstFailure, playerHash);
    co_await step;
  }
  {
    QCoro::Task<void> step = runStep(state, QStringLiteral("释放"), player->release(),
                                     &firstFailure, playerHash);
    co_await step;
  }
  player.reset();
  if (firstFailure) state->disposalErrors.push_back(firstFailure);
  done.complete();
}

}  // namespace

PlayerReleaseQueue::PlayerReleaseQueue(std::shared_ptr<PlayerLog> log)
    : state_(std::make_shared<State>()) {
  state_->log = std::move(log);
  state_->tail = finished();
}

PlayerReleaseQueue::~PlayerReleaseQueue() = default;

Pending PlayerReleaseQueue::disposePlayer(PlayerRef player, std::optional<Pending> waitFor) {
  Pending done;
  const Pending previous = state_->tail;
  state_->tail = done;
  // Runs on by itself; the frame frees itself at the end.
  QCoro::Task<void> running = releaseTask(state_, previous, std::move(player), std::move(waitFor), done);
  return done;
}

Pending PlayerReleaseQueue::tail() const { return state_->tail; }

namespace {

QCoro::Task<void> waitAll(std::vector<Pending> pending) {
  for (const Pending& each : pending) {
    QCoro::Task<void> waited = ignoringFailure(each);
    co_await waited;
  }
}

QCoro::Task<void> waitUntilIdle(std::shared_ptr<State> state) {
  while (true) {
    while (!state->pendingInitializations.empty()) {
      QCoro::Task<void> waited = waitAll(state->pendingInitializations);
      co_await waited;
    }
    const Pending tail = state->tail;
    co_await tail;
    if (state->pendingInitializations.empty() && state->tail == tail) break;
  }
  std::vector<std::exception_ptr> failures = std::exchange(state->initializationErrors, {});
  for (auto& failure : std::exchange(state->disposalErrors, {})) failures.push_back(failure);
  if (!failures.empty()) std::rethrow_exception(failures.front());
}

}  // namespace

QCoro::Task<void> PlayerReleaseQueue::waitForDesktopVideoPlayersDisposed() {
  return waitUntilIdle(state_);
}

void PlayerReleaseQueue::addInitialization(const Pending& creation) {
  state_->pendingInitializations.push_back(creation);
}

void PlayerReleaseQueue::removeInitialization(const Pending& creation) {
  auto& pending = state_->pendingInitializations;
  pending.erase(std::remove(pending.begin(), pending.end(), creation), pending.end());
}

void PlayerReleaseQueue::addInitializationError(std::exception_ptr error) {
  state_->initializationErrors.push_back(std::move(error));
}

int PlayerReleaseQueue::pendingInitializationCount() const {
  return static_cast<int>(state_->pendingInitializations.size());
}

}  // namespace vorn
