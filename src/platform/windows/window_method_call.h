#pragma once

#include <QCoro/QCoroTask>
#include <exception>
#include <functional>
#include "platform/core/json.h"
#include <string>

namespace vorn::platform {

// A named method call from one window's application instance to another's.
// The arguments are the caller's value copied across.
struct WindowMethodCall {
  int fromWindowId = 0;
  std::string method;
  vorn::Json arguments;
};

// A window's handler of the calls other windows make on it. The returned value
// is the reply; a thrown error fails the call in the calling window.
using WindowMethodHandler =
    std::function<QCoro::Task<vorn::Json>(const WindowMethodCall& call)>;

// What one window answered to a broadcast: its result, or its failure.
struct WindowCallOutcome {
  int windowId = 0;
  vorn::Json result;
  std::exception_ptr error;

  bool succeeded() const { return !error; }
};

}  // namespace vorn::platform
