#pragma once

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <chrono>
#include <exception>
#include <optional>
#include <variant>

#include "platform/http/http_error.h"
#include "platform/http/http_response.h"

namespace vorn::testing {

// The end of a request as a test sees it: the reply or the client's failure.
using HttpResult = std::variant<platform::HttpResponse, platform::HttpError>;

// Runs the task to its end on a nested event loop and returns its result or throws its
// exception (QCoro::waitFor would wait forever for a task that throws).
template <typename T>
T runTask(QCoro::Task<T> task) {
  struct Outcome {
    std::optional<T> value;
    std::exception_ptr error;
  };
  auto capture = [](QCoro::Task<T> inner) -> QCoro::Task<Outcome> {
    Outcome outcome;
    try {
      outcome.value.emplace(co_await std::move(inner));
    } catch (...) {
      outcome.error = std::current_exception();
    }
    co_return outcome;
  };
  Outcome outcome = QCoro::waitFor(capture(std::move(task)));
  if (outcome.error) std::rethrow_exception(outcome.error);
  return std::move(*outcome.value);
}

inline HttpResult finish(QCoro::Task<platform::HttpResponse> task) {
  try {
    return runTask(std::move(task));
  } catch (const platform::HttpError& error) {
    return error;
  }
}

inline const platform::HttpResponse* responseOf(const HttpResult& result) {
  return std::get_if<platform::HttpResponse>(&result);
}

inline const platform::HttpError* errorOf(const HttpResult& result) {
  return std::get_if<platform::HttpError>(&result);
}

inline std::chrono::milliseconds elapsedSince(const QElapsedTimer& timer) {
  return std::chrono::milliseconds(timer.elapsed());
}

}  // namespace vorn::testing
