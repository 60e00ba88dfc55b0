#pragma once

namespace vorn::platform {

// Hands the allocator's free memory back to the system: glibc otherwise keeps
// in its arenas what a closed window or player freed. Blocks while the
// allocator walks its arenas, so it belongs on a worker. Does nothing where
// the allocator cannot.
void returnFreeMemoryToSystem();
// The same on a worker of Qt's global pool.
void returnFreeMemoryToSystemSoon();

}  // namespace vorn::platform
