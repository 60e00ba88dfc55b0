#include "host/linux/crash_writer.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "host/core/crash_dump_pruning.h"

namespace vorn::host {

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr std::size_t kPathCapacity = 4096;
constexpr int kMaxFrames = 64;
// A deep recursion leaves no stack: the handler runs on its own.
constexpr std::size_t kAlternateStackSize = 64 * 1024;

// Everything the handler touches is allocated before it can run.
char folderPath[kPathCapacity];
std::size_t folderLength = 0;
char dumpPath[kPathCapacity + 64];
char line[256];
void* frames[kMaxFrames];
alignas(16) char alternateStack[kAlternateStackSize];
struct sigaction previousActions[sizeof(kSignals) / sizeof(kSignals[0])];
std::atomic<int> reportingThread{0};
std::atomic<bool> reportWritten{false};

// Appends `text` at `out`; returns the new end.
char* append(char* out, const char* text) {
  while (*text) *out++ = *text++;
  return out;
}

char* appendDecimal(char* out, long long value) {
  unsigned long long magnitude = value < 0 ? 0ULL - static_cast<unsigned long long>(value)
                                           : static_cast<unsigned long long>(value);
  if (value < 0) *out++ = '-';
  char digits[24];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  while (count > 0) *out++ = digits[--count];
  return out;
}

char* appendHex(char* out, std::uintptr_t value) {
  out = append(out, "0x");
  char digits[2 * sizeof(value)];
  int count = 0;
  do {
    digits[count++] = "0123456789abcdef"[value & 0xF];
    value >>= 4;
  } while (value != 0);
  while (count > 0) *out++ = digits[--count];
  return out;
}

void writeAll(int fd, const char* begin, const char* end) {
  while (begin < end) {
    const ssize_t written = ::write(fd, begin, static_cast<std::size_t>(end - begin));
    if (written <= 0) return;
    begin += written;
  }
}

long long millisecondsSince1970() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void formatDumpPath() {
  char* out = dumpPath;
  std::memcpy(out, folderPath, folderLength);
  out += folderLength;
  out = append(out, "/crash-");
  out = appendDecimal(out, millisecondsSince1970());
  out = append(out, ".dmp");
  *out = '\0';
}

void writeReport(int signalNumber, const siginfo_t* info, int thread) {
  formatDumpPath();
  const int fd = ::open(dumpPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return;
  char* out = line;
  out = append(out, "signal ");
  out = appendDecimal(out, signalNumber);
  out = append(out, "\ncode ");
  out = appendDecimal(out, info ? info->si_code : 0);
  out = append(out, "\naddress ");
  out = appendHex(out, reinterpret_cast<std::uintptr_t>(info ? info->si_addr : nullptr));
  out = append(out, "\nthread ");
  out = appendDecimal(out, thread);
  out = append(out, "\nbacktrace:\n");
  writeAll(fd, line, out);
  const int count = ::backtrace(frames, kMaxFrames);
  ::backtrace_symbols_fd(frames, count, fd);
  ::close(fd);
}

void restorePrevious(int signalNumber) {
  for (std::size_t index = 0; index < std::size(kSignals); ++index) {
    if (kSignals[index] == signalNumber) ::sigaction(signalNumber, &previousActions[index], nullptr);
  }
}

void handleCrash(int signalNumber, siginfo_t* info, void*) {
  const int savedErrno = errno;
  const int thread = static_cast<int>(::syscall(SYS_gettid));
  int expected = 0;
  if (reportingThread.compare_exchange_strong(expected, thread)) {
    writeReport(signalNumber, info, thread);
    reportWritten.store(true);
  } else if (expected != thread) {
    // Another thread is writing the one report: let it finish, the process
    // ends with its signal.
    const timespec pause{0, 10 * 1000 * 1000};
    for (int waited = 0; !reportWritten.load() && waited < 500; ++waited) ::nanosleep(&pause, nullptr);
  }
  restorePrevious(signalNumber);
  errno = savedErrno;
  // Blocked while this handler runs: delivered with the previous disposition
  // when it returns (a fault would also recur at the same instruction).
  ::raise(signalNumber);
}

}  // namespace

bool installCrashWriter(const std::string& folder) {
  if (folder.empty() || folder.size() >= kPathCapacity) return false;
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error || !std::filesystem::is_directory(folder, error)) return false;
  pruneCrashDumps(folder);
  std::memcpy(folderPath, folder.data(), folder.size());
  folderLength = folder.size();
  folderPath[folderLength] = '\0';

  // The first call of backtrace loads the unwinder (which allocates); done
  // here so the handler does not.
  ::backtrace(frames, kMaxFrames);

  stack_t stack{};
  stack.ss_sp = alternateStack;
  stack.ss_size = kAlternateStackSize;
  if (::sigaltstack(&stack, nullptr) != 0) return false;

  struct sigaction action {};
  action.sa_sigaction = &handleCrash;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (std::size_t index = 0; index < std::size(kSignals); ++index) {
    ::sigaction(kSignals[index], &action, &previousActions[index]);
  }
  return true;
}

}  // namespace vorn::host
