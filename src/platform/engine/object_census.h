#pragma once

#include "platform/platform_api.h"

namespace vorn::platform {

// A diagnostic for what a window leaves behind. With VORN_OBJECT_CENSUS set to
// a number of seconds, that long after each window of the registry is
// destroyed the process's live QObjects are counted by class and, on Windows,
// its threads, windows (top-level, child and message-only) and handles; every
// count that differs from the census before goes to standard error, one line
// each, the first census in full. Call once, after the application object.
VORN_PLATFORM_API void startObjectCensusFromEnvironment();

}  // namespace vorn::platform
