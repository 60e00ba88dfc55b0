// The crash handler in a program that really crashes under Wine.
#include "crash_handler.h"

#include <dbghelp.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <sstream>

#include "win32_test_support.h"

namespace vorn::host {
namespace {

namespace fs = std::filesystem;

std::set<fs::path> DumpsIn(const fs::path& folder) {
  std::set<fs::path> dumps;
  std::error_code error;
  for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
    dumps.insert(entry->path());
  }
  return dumps;
}

struct DumpedException {
  DWORD threadId = 0;
  DWORD code = 0;
  ULONG64 address = 0;
};

// The exception stream of a minidump.
bool ReadException(const std::string& dump, DumpedException* found) {
  if (dump.size() < sizeof(MINIDUMP_HEADER)) return false;
  const auto* header = reinterpret_cast<const MINIDUMP_HEADER*>(dump.data());
  for (ULONG32 index = 0; index < header->NumberOfStreams; ++index) {
    const std::size_t at = header->StreamDirectoryRva + index * sizeof(MINIDUMP_DIRECTORY);
    if (at + sizeof(MINIDUMP_DIRECTORY) > dump.size()) return false;
    const auto* entry = reinterpret_cast<const MINIDUMP_DIRECTORY*>(dump.data() + at);
    if (entry->StreamType != ExceptionStream) continue;
    if (entry->Location.Rva + sizeof(MINIDUMP_EXCEPTION_STREAM) > dump.size()) return false;
    const auto* stream =
        reinterpret_cast<const MINIDUMP_EXCEPTION_STREAM*>(dump.data() + entry->Location.Rva);
    *found = {stream->ThreadId, stream->ExceptionRecord.ExceptionCode,
              stream->ExceptionRecord.ExceptionAddress};
    return true;
  }
  return false;
}

struct CrashRun {
  DWORD exitCode = 0;
  ULONGLONG milliseconds = 0;
  std::vector<fs::path> newDumps;
  std::string sentinel;
};

CrashRun RunCrashProgram(const wchar_t* how) {
  test::ScratchFolder scratch;
  const fs::path folder = CrashDumpFolder();
  const std::set<fs::path> before = DumpsIn(folder);
  const std::wstring sentinelFile = scratch.Path() + L"\\sentinel.txt";
  test::ChildProcess process(test::BuildFolder() + L"\\win32_crash_program.exe", {how, sentinelFile});
  CrashRun run;
  const ULONGLONG start = GetTickCount64();
  run.exitCode = process.WaitForExit(60000);
  run.milliseconds = GetTickCount64() - start;
  for (const auto& dump : DumpsIn(folder)) {
    if (!before.count(dump)) run.newDumps.push_back(dump);
  }
  run.sentinel = test::ReadFileText(sentinelFile);
  return run;
}

TEST(CrashHandlerTest, TheFolderIsUnderRoamingApplicationData) {
  wchar_t roaming[MAX_PATH] = {};
  ASSERT_GT(GetEnvironmentVariableW(L"APPDATA", roaming, MAX_PATH), 0u);
  EXPECT_EQ(CrashDumpFolder(), std::wstring(roaming) + L"\\Vorn\\logs\\crashes");
}

TEST(CrashHandlerTest, ANullWriteLeavesADumpAndThePreviousFilterDecides) {
  const CrashRun run = RunCrashProgram(L"null-write");

  EXPECT_EQ(run.exitCode, 0xC0000005u);
  ASSERT_EQ(run.newDumps.size(), 1u);
  const std::string name = run.newDumps[0].filename().string();
  EXPECT_TRUE(std::regex_match(name, std::regex(R"(crash-\d{13}\.dmp)"))) << name;
  const std::string dump = test::ReadFileText(run.newDumps[0].wstring());
  ASSERT_EQ(dump.substr(0, 4), "MDMP");

  // The sentinel saw the same exception as the dump, on the same thread.
  std::istringstream sentinel(run.sentinel);
  unsigned long code = 0;
  unsigned long long address = 0;
  unsigned long thread = 0;
  ASSERT_TRUE(sentinel >> code >> address >> thread) << run.sentinel;
  EXPECT_EQ(code, 0xC0000005ul);
  DumpedException dumped;
  ASSERT_TRUE(ReadException(dump, &dumped));
  EXPECT_EQ(dumped.code, code);
  EXPECT_EQ(dumped.address, address);
  EXPECT_EQ(dumped.threadId, thread);
}

TEST(CrashHandlerTest, ADumpThatCannotBeWrittenIsAbandonedAndThePreviousFilterDecides) {
  // The crashing thread holds the heap's lock, which writing a dump needs: the
  // filter gives up on the dump after a few seconds instead of freezing the
  // program, and the process ends the way the previous filter says.
  const CrashRun run = RunCrashProgram(L"heap-held");

  EXPECT_EQ(run.exitCode, 0xC0000005u);
  EXPECT_LT(run.milliseconds, 20000u);
  unsigned long code = 0;
  std::istringstream sentinel(run.sentinel);
  ASSERT_TRUE(sentinel >> code) << "the previous filter did not run";
  EXPECT_EQ(code, 0xC0000005ul);
}

bool RunningUnderWine() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

TEST(CrashHandlerTest, AStackOverflowIsDumpedToo) {
  // Wine 8 leaves about 2 KB of stack after the overflow and overflows again
  // while dispatching it, before any handler of the program runs; Windows
  // hands the filter the guard page's room.
  if (RunningUnderWine()) GTEST_SKIP() << "Wine cannot dispatch a stack overflow";
  const CrashRun run = RunCrashProgram(L"stack-overflow");

  EXPECT_EQ(run.exitCode, 0xC00000FDu);
  ASSERT_EQ(run.newDumps.size(), 1u);
  EXPECT_EQ(test::ReadFileText(run.newDumps[0].wstring()).substr(0, 4), "MDMP");
}

}  // namespace
}  // namespace vorn::host
