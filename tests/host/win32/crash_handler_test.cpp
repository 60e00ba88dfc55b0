// The crash handler in a program that really crashes under Wine.
#include "crash_handler.h"

#include <dbghelp.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "win32_test_support.h"

namespace vorn::host {
namespace {

namespace fs = std::filesystem;

// The crash program runs two threads; a dump of their stacks and what they
// point at stays far below this.
constexpr long kMostMemoryRangesOfAFewThreads = 64;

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

// The stream of that type in a minidump, or null.
const void* FindStream(const std::string& dump, ULONG32 type, std::size_t leastSize) {
  if (dump.size() < sizeof(MINIDUMP_HEADER)) return nullptr;
  const auto* header = reinterpret_cast<const MINIDUMP_HEADER*>(dump.data());
  for (ULONG32 index = 0; index < header->NumberOfStreams; ++index) {
    const std::size_t at = header->StreamDirectoryRva + index * sizeof(MINIDUMP_DIRECTORY);
    if (at + sizeof(MINIDUMP_DIRECTORY) > dump.size()) return nullptr;
    const auto* entry = reinterpret_cast<const MINIDUMP_DIRECTORY*>(dump.data() + at);
    if (entry->StreamType != type) continue;
    if (entry->Location.Rva + leastSize > dump.size()) return nullptr;
    return dump.data() + entry->Location.Rva;
  }
  return nullptr;
}

bool ReadException(const std::string& dump, DumpedException* found) {
  const auto* stream = static_cast<const MINIDUMP_EXCEPTION_STREAM*>(
      FindStream(dump, ExceptionStream, sizeof(MINIDUMP_EXCEPTION_STREAM)));
  if (!stream) return false;
  *found = {stream->ThreadId, stream->ExceptionRecord.ExceptionCode,
            stream->ExceptionRecord.ExceptionAddress};
  return true;
}

// The file names (after the last backslash) of the dump's modules.
std::vector<std::wstring> ModuleNames(const std::string& dump) {
  std::vector<std::wstring> names;
  const auto* list = static_cast<const MINIDUMP_MODULE_LIST*>(
      FindStream(dump, ModuleListStream, sizeof(ULONG32)));
  if (!list) return names;
  for (ULONG32 index = 0; index < list->NumberOfModules; ++index) {
    const std::size_t at = reinterpret_cast<const char*>(&list->Modules[index]) - dump.data();
    if (at + sizeof(MINIDUMP_MODULE) > dump.size()) break;
    const RVA nameAt = list->Modules[index].ModuleNameRva;
    if (nameAt + sizeof(ULONG32) > dump.size()) break;
    const auto* name = reinterpret_cast<const MINIDUMP_STRING*>(dump.data() + nameAt);
    if (nameAt + sizeof(ULONG32) + name->Length > dump.size()) break;
    const std::wstring path(reinterpret_cast<const wchar_t*>(name->Buffer),
                            name->Length / sizeof(wchar_t));
    names.push_back(path.substr(path.find_last_of(L'\\') + 1));
  }
  return names;
}

// How many blocks of the process's memory the dump holds; -1 without a list.
long MemoryRangeCount(const std::string& dump) {
  const auto* list = static_cast<const MINIDUMP_MEMORY_LIST*>(
      FindStream(dump, MemoryListStream, sizeof(ULONG32)));
  return list ? static_cast<long>(list->NumberOfMemoryRanges) : -1;
}

struct CrashRun {
  DWORD exitCode = 0;
  std::vector<fs::path> newDumps;
  std::string sentinel;
};

// What the previous filter saw: the exception, its thread, and what became of the dump.
struct Sentinel {
  unsigned long code = 0;
  unsigned long long address = 0;
  unsigned long thread = 0;
  long outcome = -1;
};

bool ReadSentinel(const std::string& text, Sentinel* sentinel) {
  std::istringstream in(text);
  return static_cast<bool>(in >> sentinel->code >> sentinel->address >> sentinel->thread >>
                           sentinel->outcome);
}

// `limits`: none (the handler's own) or the start and write limits in milliseconds.
CrashRun RunCrashProgram(const wchar_t* how, std::vector<std::wstring> limits = {}) {
  test::ScratchFolder scratch;
  const fs::path folder = CrashDumpFolder();
  const std::set<fs::path> before = DumpsIn(folder);
  const std::wstring sentinelFile = scratch.Path() + L"\\sentinel.txt";
  std::vector<std::wstring> arguments = {how, sentinelFile};
  arguments.insert(arguments.end(), limits.begin(), limits.end());
  test::ChildProcess process(test::BuildFolder() + L"\\win32_crash_program.exe", arguments);
  CrashRun run;
  run.exitCode = process.WaitForExit(60000);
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
  // Limits no shorter than the wait for the process's end: whatever the
  // machine's speed, the dump decides the outcome. How much work the dump
  // is, is checked below.
  const CrashRun run = RunCrashProgram(L"null-write", {L"60000", L"60000"});

  EXPECT_EQ(run.exitCode, 0xC0000005u);
  ASSERT_EQ(run.newDumps.size(), 1u);
  const std::string name = run.newDumps[0].filename().string();
  EXPECT_TRUE(std::regex_match(name, std::regex(R"(crash-\d{13}\.dmp)"))) << name;
  const std::string dump = test::ReadFileText(run.newDumps[0].wstring());
  ASSERT_EQ(dump.substr(0, 4), "MDMP");

  // The sentinel saw the same exception as the dump, on the same thread, after it.
  Sentinel sentinel;
  ASSERT_TRUE(ReadSentinel(run.sentinel, &sentinel)) << run.sentinel;
  EXPECT_EQ(sentinel.code, 0xC0000005ul);
  EXPECT_EQ(sentinel.outcome, static_cast<long>(CrashDumpOutcome::written));
  DumpedException dumped;
  ASSERT_TRUE(ReadException(dump, &dumped));
  EXPECT_EQ(dumped.code, sentinel.code);
  EXPECT_EQ(dumped.address, sentinel.address);
  EXPECT_EQ(dumped.threadId, sentinel.thread);

  // It names the program's modules and holds the threads' stacks, not a block
  // of unwind data for every function of every module: Wine reads each of
  // those through its server, and on a busy machine such a dump outlasted the
  // write limit (a small program's dump had 20 000 blocks).
  const std::vector<std::wstring> modules = ModuleNames(dump);
  EXPECT_NE(std::find(modules.begin(), modules.end(), L"win32_crash_program.exe"), modules.end());
  EXPECT_NE(std::find(modules.begin(), modules.end(), L"ntdll.dll"), modules.end());
  const long ranges = MemoryRangeCount(dump);
  EXPECT_GE(ranges, 1);
  EXPECT_LE(ranges, kMostMemoryRangesOfAFewThreads);
}

TEST(CrashHandlerTest, ADumpThatCannotBeWrittenIsAbandonedAndThePreviousFilterDecides) {
  // The crashing thread holds the heap's lock, which writing a dump needs: the
  // dump thread never gets to open its file, so the filter gives up when the
  // start limit passes (shortened here; the write limit is long enough that
  // only the start limit can end it) instead of freezing the program, and the
  // process ends the way the previous filter says.
  const CrashRun run = RunCrashProgram(L"heap-held", {L"300", L"600000"});

  EXPECT_EQ(run.exitCode, 0xC0000005u);
  Sentinel sentinel;
  ASSERT_TRUE(ReadSentinel(run.sentinel, &sentinel)) << "the previous filter did not run";
  EXPECT_EQ(sentinel.code, 0xC0000005ul);
  EXPECT_EQ(sentinel.outcome, static_cast<long>(CrashDumpOutcome::startLimitPassed));
  EXPECT_TRUE(run.newDumps.empty());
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
