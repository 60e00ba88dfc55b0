#pragma once

namespace vorn::host {

// Gives the process a console of its own and points standard output and
// standard error at it. Failures leave the streams as they were.
void OpenDebugConsole();

}  // namespace vorn::host
