#pragma once

#include <QCoro/QCoroTask>
#include <functional>
#include "platform/core/json.h"
#include <string>

namespace vorn::platform {

// One call on a method channel: a method name and one argument value of the
// standard codec's kinds.
struct MethodCall {
  std::string method;
  vorn::Json arguments;
};

// Serves the calls that arrive on one side of a method channel. The returned
// value is the reply; a thrown error fails the call on the calling side.
using MethodCallHandler =
    std::function<QCoro::Task<vorn::Json>(const MethodCall& call)>;

}  // namespace vorn::platform
