#pragma once

#include <qcoro/qcorotask.h>

#include <chrono>

namespace vorn::platform {

// Resumes after `duration` on the calling thread's event loop.
QCoro::Task<void> delay(std::chrono::milliseconds duration);

}  // namespace vorn::platform
