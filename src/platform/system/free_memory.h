#pragma once

namespace vorn::platform {

// Hands the allocator's free memory back to the system: glibc otherwise keeps
// in its arenas what a closed window or player freed. Blocks while the
// allocator walks its arenas, so it belongs on a worker. Does nothing where
// the allocator cannot.
void returnFreeMemoryToSystem();
// The same on a worker of Qt's global pool.
void returnFreeMemoryToSystemSoon();
// Keeps the allocator to two arenas for the whole process. glibc otherwise
// gives busy threads (the engine's decoders, software OpenGL's rasterisers,
// Qt's pools) arenas of their own, up to eight per core, and what a closed
// player freed stays resident in them, scattered among a few live blocks
// that trimming cannot give back (measured: 60 MB more after a player window
// closed). Call at process start, before other threads.
void limitAllocatorArenas();

}  // namespace vorn::platform
