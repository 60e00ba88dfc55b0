#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace vorn::host {

// Old crash dumps kept before a new one is written: at most five, together at
// most 50 MiB. With the new dump the folder holds at most six.
inline constexpr std::size_t kMaxKeptCrashDumps = 5;
inline constexpr std::uintmax_t kMaxKeptCrashDumpBytes = 52428800;

// Deletes the "*.dmp" files of `folder` (not its sub-folders) beyond the
// limits: newest first by name, a file stays while it is among the first five
// and the sizes so far add up to at most 50 MiB. Other files, sub-folders and
// files that cannot be deleted are left alone. Never throws.
void pruneCrashDumps(const std::filesystem::path& folder) noexcept;

}  // namespace vorn::host
