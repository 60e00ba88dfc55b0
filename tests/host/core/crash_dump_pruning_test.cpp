// Built natively and, with the Windows host, under Wine.
#include "host/core/crash_dump_pruning.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace vorn::host {
namespace {

namespace fs = std::filesystem;
constexpr std::uintmax_t kMiB = 1024 * 1024;

class ScratchFolder {
 public:
  ScratchFolder() {
    static std::atomic<int> counter{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    path_ = fs::temp_directory_path() /
            ("vorn-prune-" + std::to_string(stamp) + "-" + std::to_string(counter++));
    fs::create_directories(path_);
  }
  ~ScratchFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

  // Sparse: only the size is real.
  void addFile(const std::string& name, std::uintmax_t size) const {
    { std::ofstream(path_ / name, std::ios::binary); }
    fs::resize_file(path_ / name, size);
  }

  std::vector<std::string> names() const {
    std::vector<std::string> result;
    for (const auto& entry : fs::directory_iterator(path_)) {
      result.push_back(entry.path().filename().string());
    }
    std::sort(result.begin(), result.end());
    return result;
  }

 private:
  fs::path path_;
};

std::string dumpName(int index) { return "crash-17000000000" + std::to_string(10 + index) + ".dmp"; }

struct PruneCase {
  const char* label;
  int dumps;
  std::uintmax_t sizeEach;
  int kept;  // the newest ones by name
};

TEST(CrashDumpPruningTest, KeepsTheNewestFiveWithinFiftyMebibytes) {
  const PruneCase cases[] = {
      {"seven of 1 MiB: five stay", 7, 1 * kMiB, 5},
      {"five of 20 MiB: two stay", 5, 20 * kMiB, 2},
      {"one of 60 MiB: none stays", 1, 60 * kMiB, 0},
      {"exactly 50 MiB stays", 2, 25 * kMiB, 2},
      {"empty files", 6, 0, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    ScratchFolder folder;
    for (int index = 0; index < c.dumps; ++index) folder.addFile(dumpName(index), c.sizeEach);

    pruneCrashDumps(folder.path());

    std::vector<std::string> expected;
    for (int index = c.dumps - c.kept; index < c.dumps; ++index) expected.push_back(dumpName(index));
    EXPECT_EQ(folder.names(), expected);
  }
}

TEST(CrashDumpPruningTest, LeavesEverythingButDumpFilesAlone) {
  ScratchFolder folder;
  for (int index = 0; index < 7; ++index) folder.addFile(dumpName(index), 1 * kMiB);
  folder.addFile("crash-1.dmp.bak", 60 * kMiB);
  folder.addFile("notes.txt", 60 * kMiB);
  fs::create_directory(folder.path() / "x.dmp");
  folder.addFile("x.dmp/crash-9999999999999.dmp", 60 * kMiB);

  pruneCrashDumps(folder.path());

  const std::vector<std::string> expected = {
      "crash-1.dmp.bak", dumpName(2), dumpName(3), dumpName(4), dumpName(5), dumpName(6),
      "notes.txt",       "x.dmp"};
  EXPECT_EQ(folder.names(), expected);
  EXPECT_TRUE(fs::exists(folder.path() / "x.dmp/crash-9999999999999.dmp"));
}

TEST(CrashDumpPruningTest, AMissingFolderIsNoFailure) {
  ScratchFolder folder;
  EXPECT_NO_THROW(pruneCrashDumps(folder.path() / "missing"));
}

}  // namespace
}  // namespace vorn::host
