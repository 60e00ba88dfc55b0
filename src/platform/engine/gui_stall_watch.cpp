#include "platform/engine/gui_stall_watch.h"

#ifdef _WIN32

namespace vorn::platform {

// The measuring tools run on Linux: the Windows build has no stall watch.
std::unique_ptr<GuiStallWatch> GuiStallWatch::fromEnvironment() { return nullptr; }
GuiStallWatch::GuiStallWatch(int thresholdMs) : thresholdNs_(qint64(thresholdMs) * 1'000'000) {}
GuiStallWatch::~GuiStallWatch() = default;
void GuiStallWatch::eventStarted() {}
void GuiStallWatch::eventEnded(const std::function<QString()>&) {}

}  // namespace vorn::platform

#else

#include <cxxabi.h>
#include <execinfo.h>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vorn::platform {
namespace {

constexpr int kSampleDepth = 48;
constexpr int kMaxSamples = 8;
constexpr qint64 kResampleNs = 100'000'000;
constexpr int kWatchPeriodMs = 2;

// Where the signal handler leaves the stacks it takes: written only by the
// GUI thread in the handler, read by it after the event.
struct Samples {
  void* frames[kMaxSamples][kSampleDepth];
  int depths[kMaxSamples];
  std::atomic<int> taken{0};
  std::atomic<int> forEvent{-1};
  std::atomic<int> requestedForEvent{-1};
};

Samples samples;
pthread_t guiThread;

int sampleSignal() { return SIGRTMIN + 5; }

void takeSample(int) {
  const int event = samples.requestedForEvent.load();
  if (event != samples.forEvent.load()) {
    samples.forEvent.store(event);
    samples.taken.store(0);
  }
  const int slot = samples.taken.load();
  if (slot >= kMaxSamples) return;
  samples.depths[slot] = backtrace(samples.frames[slot], kSampleDepth);
  samples.taken.store(slot + 1);
}

// Nanoseconds the calling thread has waited for a processor so far.
qint64 runQueueWaitNs() {
  static thread_local const int file = ::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC);
  if (file < 0) return 0;
  char text[96];
  const ssize_t size = ::pread(file, text, sizeof text - 1, 0);
  if (size <= 0) return 0;
  text[size] = '\0';
  long long running = 0;
  long long waiting = 0;
  return std::sscanf(text, "%lld %lld", &running, &waiting) == 2 ? waiting : 0;
}

// "library(mangled+0x12) [0x...]" with the name demangled.
QString readableFrame(const char* symbol) {
  QString text = QString::fromLocal8Bit(symbol);
  const char* open = std::strchr(symbol, '(');
  const char* plus = open ? std::strchr(open, '+') : nullptr;
  if (!open || !plus || plus == open + 1) return text;
  const std::string mangled(open + 1, plus);
  int status = 0;
  char* name = abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status);
  if (status == 0 && name) {
    text = QString::fromLocal8Bit(name) + QStringLiteral("  [") +
           QString::fromLocal8Bit(symbol, open - symbol).section(u'/', -1) + u']';
  }
  std::free(name);
  return text;
}

}  // namespace

std::unique_ptr<GuiStallWatch> GuiStallWatch::fromEnvironment() {
  bool ok = false;
  const int thresholdMs = qEnvironmentVariableIntValue("VORN_GUI_STALL_MS", &ok);
  if (!ok || thresholdMs <= 0) return nullptr;
  return std::make_unique<GuiStallWatch>(thresholdMs);
}

GuiStallWatch::GuiStallWatch(int thresholdMs) : thresholdNs_(qint64(thresholdMs) * 1'000'000) {
  guiThread = pthread_self();
  void* warmUp[2];
  backtrace(warmUp, 2);  // loads what backtrace() needs outside the handler
  struct sigaction action {};
  action.sa_handler = takeSample;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(sampleSignal(), &action, nullptr);
  clock_.start();
  watcher_ = std::thread([this] { watch(); });
}

GuiStallWatch::~GuiStallWatch() {
  {
    const std::lock_guard lock(stopMutex_);
    stopping_ = true;
  }
  stopped_.notify_all();
  watcher_.join();
  signal(sampleSignal(), SIG_IGN);
}

void GuiStallWatch::eventStarted() {
  ++eventSequence_;
  samples.requestedForEvent.store(eventSequence_);
  startedWaitNs_ = runQueueWaitNs();
  startedNs_.store(clock_.nsecsElapsed());
}

void GuiStallWatch::eventEnded(const std::function<QString()>& describe) {
  const qint64 started = startedNs_.exchange(0);
  const qint64 heldNs = clock_.nsecsElapsed() - started;
  if (started == 0 || heldNs < thresholdNs_) return;
  report(heldNs, runQueueWaitNs() - startedWaitNs_, describe());
}

void GuiStallWatch::watch() {
  std::unique_lock lock(stopMutex_);
  int sampledEvent = -1;
  qint64 nextSampleNs = 0;
  while (!stopped_.wait_for(lock, std::chrono::milliseconds(kWatchPeriodMs),
                            [this] { return stopping_; })) {
    const qint64 started = startedNs_.load();
    if (started == 0) continue;
    const int event = samples.requestedForEvent.load();
    if (event != sampledEvent) {
      sampledEvent = event;
      nextSampleNs = thresholdNs_;
    }
    if (clock_.nsecsElapsed() - started < nextSampleNs) continue;
    nextSampleNs += kResampleNs;
    pthread_kill(guiThread, sampleSignal());
  }
}

void GuiStallWatch::report(qint64 heldNs, qint64 waitedNs, const QString& what) {
  QString text = QStringLiteral("gui stall: %1 ms (%2 ms of it waiting for a processor) at %3 ms: %4\n")
                     .arg(heldNs / 1'000'000)
                     .arg(waitedNs / 1'000'000)
                     .arg((clock_.nsecsElapsed() - heldNs) / 1'000'000)
                     .arg(what);
  const int taken = samples.forEvent.load() == eventSequence_ ? samples.taken.load() : 0;
  for (int i = 0; i < taken; ++i) {
    text += QStringLiteral("  stack %1:\n").arg(i + 1);
    char** symbols = backtrace_symbols(samples.frames[i], samples.depths[i]);
    // The first two frames are the handler and the signal's return.
    for (int frame = 2; symbols && frame < samples.depths[i]; ++frame) {
      text += QStringLiteral("    ") + readableFrame(symbols[frame]) + u'\n';
    }
    std::free(symbols);
  }
  std::fputs(text.toLocal8Bit().constData(), stderr);
  std::fflush(stderr);
}

}  // namespace vorn::platform

#endif  // _WIN32
