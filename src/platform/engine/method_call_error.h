#pragma once

#include <string>

#include "platform/core/errors.h"

namespace vorn::platform {

// A refusal that a method-call handler answers with an error code of its own,
// such as the host's "invalid_arguments". The caller receives the same code
// and message; what() is the message.
class MethodCallError : public Error {
 public:
  MethodCallError(std::string code, const std::string& message)
      : Error(message), code_(std::move(code)) {}

  const std::string& code() const { return code_; }

 private:
  std::string code_;
};

}  // namespace vorn::platform
