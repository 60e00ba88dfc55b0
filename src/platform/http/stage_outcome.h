#pragma once

#include <optional>
#include <utility>

#include "platform/http/http_error.h"
#include "platform/http/http_response.h"
#include "platform/http/request_options.h"

namespace vorn::platform {

// What a stage does with the request, reply or failure it was handed:
// - next: pass it on (possibly changed) to the following stage of the same phase;
// - resolve: end the request with this reply; the caller receives it and no later stage runs;
// - reject: end the request with this failure; the caller receives it and no later stage runs.
template <typename Value>
class StageOutcome {
 public:
  enum class Action { next, resolve, reject };

  static StageOutcome next(Value value) {
    StageOutcome outcome(Action::next);
    outcome.value_.emplace(std::move(value));
    return outcome;
  }
  static StageOutcome resolve(HttpResponse response) {
    StageOutcome outcome(Action::resolve);
    outcome.response_.emplace(std::move(response));
    return outcome;
  }
  static StageOutcome reject(HttpError error) {
    StageOutcome outcome(Action::reject);
    outcome.error_.emplace(std::move(error));
    return outcome;
  }

  Action action() const { return action_; }
  // The value passed on (action next).
  Value& value() { return *value_; }
  // The reply the request was resolved with (action resolve).
  HttpResponse& response() { return *response_; }
  // The failure the request was rejected with (action reject).
  HttpError& error() { return *error_; }

 private:
  explicit StageOutcome(Action action) : action_(action) {}

  Action action_;
  std::optional<Value> value_;
  std::optional<HttpResponse> response_;
  std::optional<HttpError> error_;
};

using RequestOutcome = StageOutcome<RequestOptions>;
using ResponseOutcome = StageOutcome<HttpResponse>;
using ErrorOutcome = StageOutcome<HttpError>;

}  // namespace vorn::platform
