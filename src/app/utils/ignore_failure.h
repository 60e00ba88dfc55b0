#pragma once

#include <exception>

namespace vorn {

// The error handler of detached work whose failure is of no interest.
inline void ignoreFailure(std::exception_ptr) {}

}  // namespace vorn
