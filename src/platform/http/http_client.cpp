#include "platform/http/http_client.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <coroutine>

#include "platform/http/http_transfer.h"

namespace vorn::platform {

namespace {

// The meeting point of a stage that is working and the request's cancel token.
template <typename T>
struct StageRace {
  std::optional<T> value;
  std::exception_ptr error;
  bool done = false;
  bool cancelled = false;
  std::coroutine_handle<> waiter;

  void wake() {
    if (waiter) std::exchange(waiter, {}).resume();
  }
};

template <typename T>
struct StageRaceAwaiter {
  StageRace<T>* race;
  bool await_ready() const noexcept { return race->done || race->cancelled; }
  void await_suspend(std::coroutine_handle<> waiter) noexcept { race->waiter = waiter; }
  void await_resume() const noexcept {}
};

// Runs on after the request stops waiting for it; holds the stage alive until it is done.
template <typename T>
QCoro::Task<> driveStage(QCoro::Task<T> task, [[maybe_unused]] std::shared_ptr<Interceptor> stage,
                         std::shared_ptr<StageRace<T>> race) {
  try {
    race->value.emplace(co_await std::move(task));
  } catch (...) {
    race->error = std::current_exception();
  }
  race->done = true;
  if (!race->cancelled) race->wake();
}

// The stage's outcome, or none when the token was cancelled first.
template <typename T>
QCoro::Task<std::optional<T>> unlessCancelled(QCoro::Task<T> task,
                                              std::shared_ptr<Interceptor> stage,
                                              std::optional<CancelToken> token) {
  if (!token) co_return co_await std::move(task);
  auto race = std::make_shared<StageRace<T>>();
  QObject context;
  const auto subscription = token->onCancel(&context, [race] {
    if (race->done || race->cancelled) return;
    race->cancelled = true;
    // Resume outside the event that is being delivered to `context`, which the resumed
    // coroutine destroys.
    QTimer::singleShot(0, [race] { race->wake(); });
  });
  driveStage(std::move(task), std::move(stage), race);
  co_await StageRaceAwaiter<T>{race.get()};
  if (race->cancelled) co_return std::nullopt;
  if (race->error) std::rethrow_exception(race->error);
  co_return std::move(race->value);
}

// Stages take what they are handed by value and it is moved to them, since a reply's body and
// data can be large. A stage that loses the race against the cancel token keeps what it was
// given, so the cancellation is made from a copy of the request, taken only when there is a
// token to race against.
std::optional<RequestOptions> copyWhenCancellable(const RequestOptions& options) {
  if (!options.cancelToken) return std::nullopt;
  return options;
}

QCoro::Task<HttpResponse> transport(QPointer<QNetworkAccessManager> manager,
                                    RequestOptions options) {
  const qint64 maxBodyBytes = options.maxBodyBytes.value_or(-1);
  HttpTransfer transfer(manager, std::move(options));
  transfer.setMaxBodyBytes(maxBodyBytes);
  co_return co_await transfer.run();
}

}  // namespace

HttpClient::HttpClient() : manager_(std::make_unique<QNetworkAccessManager>()) {}

HttpClient::~HttpClient() = default;

QCoro::Task<HttpResponse> HttpClient::request(RequestOptions options) {
  return fetch(std::move(options));
}

QCoro::Task<HttpResponse> HttpClient::get(const QString& path, RequestOptions options) {
  options.method = QStringLiteral("GET");
  options.path = path;
  return fetch(std::move(options));
}

QCoro::Task<HttpResponse> HttpClient::post(const QString& path, RequestBody body,
                                           RequestOptions options) {
  options.method = QStringLiteral("POST");
  options.path = path;
  options.body = std::move(body);
  return fetch(std::move(options));
}

// Only locals are used after the first suspension, so a client destroyed meanwhile is never
// touched again.
QCoro::Task<HttpResponse> HttpClient::fetch(RequestOptions options) {
  options = options_.applyTo(std::move(options));
  const std::vector<std::shared_ptr<Interceptor>> stages = interceptors_;
  const QPointer<QNetworkAccessManager> manager = manager_.get();
  std::optional<HttpError> failure;

  for (const auto& stage : stages) {
    if (options.isCancelled()) {
      failure = HttpError::cancelled(options);
      break;
    }
    const std::optional<CancelToken> token = options.cancelToken;
    std::optional<RequestOptions> beforeStage = copyWhenCancellable(options);
    auto outcome = co_await unlessCancelled(stage->onRequest(std::move(options)), stage, token);
    if (!outcome) {
      failure = HttpError::cancelled(std::move(*beforeStage));
      break;
    }
    switch (outcome->action()) {
      case RequestOutcome::Action::next:
        options = std::move(outcome->value());
        continue;
      case RequestOutcome::Action::resolve:
        co_return std::move(outcome->response());
      case RequestOutcome::Action::reject:
        throw std::move(outcome->error());
    }
  }

  std::optional<HttpResponse> response;
  if (!failure) {
    try {
      response = co_await transport(manager, options);
    } catch (const HttpError& error) {
      failure = error;
    }
  }

  if (response) {
    for (const auto& stage : stages) {
      const std::optional<CancelToken> token = response->requestOptions.cancelToken;
      if (token && token->isCancelled()) {
        failure = HttpError::cancelled(response->requestOptions);
        break;
      }
      std::optional<RequestOptions> beforeStage = copyWhenCancellable(response->requestOptions);
      auto outcome =
          co_await unlessCancelled(stage->onResponse(std::move(*response)), stage, token);
      if (!outcome) {
        failure = HttpError::cancelled(std::move(*beforeStage));
        break;
      }
      switch (outcome->action()) {
        case ResponseOutcome::Action::next:
          response = std::move(outcome->value());
          continue;
        case ResponseOutcome::Action::resolve:
          co_return std::move(outcome->response());
        case ResponseOutcome::Action::reject:
          throw std::move(outcome->error());
      }
    }
    if (!failure) co_return std::move(*response);
  }

  for (const auto& stage : stages) {
    std::optional<ErrorOutcome> outcome;
    std::optional<RequestOptions> beforeStage;
    if (failure->kind() == HttpError::Kind::cancel) {
      // Already a cancellation: nothing left to race against.
      outcome = co_await stage->onError(std::move(*failure));
    } else {
      const std::optional<CancelToken> token = failure->requestOptions().cancelToken;
      beforeStage = copyWhenCancellable(failure->requestOptions());
      outcome = co_await unlessCancelled(stage->onError(std::move(*failure)), stage, token);
    }
    if (!outcome) {
      failure = HttpError::cancelled(std::move(*beforeStage));
      continue;
    }
    switch (outcome->action()) {
      case ErrorOutcome::Action::next:
        failure = std::move(outcome->value());
        continue;
      case ErrorOutcome::Action::resolve:
        co_return std::move(outcome->response());
      case ErrorOutcome::Action::reject:
        throw std::move(outcome->error());
    }
  }
  throw std::move(*failure);
}

}  // namespace vorn::platform
