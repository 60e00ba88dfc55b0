#include "host/core/crash_dump_pruning.h"

#include <algorithm>
#include <functional>
#include <system_error>
#include <vector>

namespace vorn::host {

namespace {

namespace fs = std::filesystem;

// The ".dmp" regular files (links followed) directly in `folder`. A listing
// that fails on the way ends with what was collected.
std::vector<fs::path> listDumps(const fs::path& folder) {
  std::vector<fs::path> dumps;
  std::error_code error;
  fs::directory_iterator entries(folder, error);
  if (error) return dumps;
  for (const fs::directory_iterator end; entries != end; entries.increment(error)) {
    if (error) break;
    std::error_code typeError;
    if (entries->path().extension() == ".dmp" && entries->is_regular_file(typeError)) {
      dumps.push_back(entries->path());
    }
  }
  return dumps;
}

}  // namespace

void pruneCrashDumps(const fs::path& folder) noexcept {
  try {
    std::vector<fs::path> dumps = listDumps(folder);
    std::sort(dumps.begin(), dumps.end(), std::greater<>());
    std::uintmax_t total = 0;
    for (std::size_t index = 0; index < dumps.size(); ++index) {
      std::error_code error;
      bool keep = false;
      if (index < kMaxKeptCrashDumps) {
        const std::uintmax_t size = fs::file_size(dumps[index], error);
        if (!error) {
          total += size;
          keep = total <= kMaxKeptCrashDumpBytes;
        }
      }
      if (!keep) fs::remove(dumps[index], error);
    }
  } catch (...) {
    // Out of memory while listing: the new dump matters more than the old ones.
  }
}

}  // namespace vorn::host
