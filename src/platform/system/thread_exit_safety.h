#pragma once

namespace vorn::platform {

// The Windows build's C++ runtime (MinGW) frees a thread's emulated thread
// storage before it runs the destructors of the thread_local objects in it,
// for every thread it did not start itself, which includes each QThread and
// thread-pool worker. Such a destructor then works on memory that may already
// belong to someone else, and the heap is corrupted when the thread ends.
// The project's own code keeps no thread_local object with a destructor; Qt's
// regular expressions keep one (the JIT's stack) on every thread that matches.
// Matching without the JIT never makes it. Runs before anything matches a
// pattern; does nothing on other platforms.
void keepThreadExitsSafe();

}  // namespace vorn::platform
