// How long the GUI thread is held by one preference write and by one
// diagnostic line when 1,000 of them arrive in a burst. Both windows share
// that thread, so anything that holds it stalls both, and playback with them.
//
// Two spans per burst: each single call (what the caller's slot pays to start
// one write: "call_ms", the longest), and each stretch between two event-loop
// turns while the burst is being written (what completions and file work cost
// the thread: "stall_ms", the longest, and "stall_p999_ms"); a repeating 0 ms
// timer ticks on every turn. Spans are wall-clock time less the time the
// thread waited on the run queue (Linux: /proc/thread-self/schedstat), so a
// busy machine taking the thread away is not counted, while a blocking fsync
// or lock wait is. BM_IdleEventLoop measures the same with no writes at all:
// the floor of the machine (a virtual machine loses its processor now and
// then for milliseconds, which shows in any span).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <qcoro/qcorotask.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>

#include "app/services/log/diagnostic_log_service.h"
#include "app/services/preferences/desktop_preferences.h"
#include "platform/async/captured_outcome.h"
#include "platform/core/json.h"
#include "platform/folders/standard_folders.h"

namespace {

using Json = vorn::Json;
using vorn::DesktopPreferences;
using vorn::DiagnosticLogService;

constexpr int kBurst = 1000;

// Nanoseconds the GUI thread has waited on the run queue so far; 0 where
// the system does not tell. The file stays open: re-reading it from the start
// gives fresh figures.
class RunQueueWait {
 public:
  RunQueueWait() : fd_(::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC)) {}
  ~RunQueueWait() {
    if (fd_ >= 0) ::close(fd_);
  }
  RunQueueWait(const RunQueueWait&) = delete;
  RunQueueWait& operator=(const RunQueueWait&) = delete;

  qint64 ns() const {
    if (fd_ < 0) return 0;
    char text[96];
    const ssize_t size = ::pread(fd_, text, sizeof text - 1, 0);
    if (size <= 0) return 0;
    text[size] = '\0';
    long long running = 0;
    long long waiting = 0;
    return std::sscanf(text, "%lld %lld", &running, &waiting) == 2 ? waiting : 0;
  }

 private:
  int fd_;
};

// Nanoseconds of wall-clock time the thread had (not waiting on the run queue).
class ThreadClock {
 public:
  ThreadClock() { clock_.start(); }
  qint64 heldNs() const { return clock_.nsecsElapsed() - runQueueWait_.ns(); }

 private:
  QElapsedTimer clock_;
  RunQueueWait runQueueWait_;
};

double toMs(qint64 ns) { return static_cast<double>(ns) / 1e6; }

// The gaps between event-loop turns while it runs.
class StallMeter {
 public:
  explicit StallMeter(const ThreadClock& clock) : clock_(clock) {
    ticker_.setInterval(0);
    QObject::connect(&ticker_, &QTimer::timeout, [this] {
      const qint64 now = clock_.heldNs();
      gaps_.push_back(now - last_);
      last_ = now;
    });
  }
  void start() {
    gaps_.clear();
    last_ = clock_.heldNs();
    ticker_.start();
  }
  void stop() {
    ticker_.stop();
    std::sort(gaps_.begin(), gaps_.end());
  }
  double longestMs() const { return gaps_.empty() ? 0 : toMs(gaps_.back()); }
  double percentileMs(double fraction) const {
    if (gaps_.empty()) return 0;
    const auto index = static_cast<std::size_t>(fraction * static_cast<double>(gaps_.size() - 1));
    return toMs(gaps_[index]);
  }

 private:
  const ThreadClock& clock_;
  QTimer ticker_;
  qint64 last_ = 0;
  std::vector<qint64> gaps_;
};

struct Figures {
  double callMs = 0;
  double stallMs = 0;
  double stallP999Ms = 0;
  double totalMs = 0;

  void take(const StallMeter& meter) {
    stallMs = meter.longestMs();
    stallP999Ms = meter.percentileMs(0.999);
  }
};

void report(benchmark::State& state, const Figures& figures) {
  state.SetIterationTime(figures.totalMs / 1e3);
  state.counters["call_ms"] = figures.callMs;
  state.counters["stall_ms"] = figures.stallMs;
  state.counters["stall_p999_ms"] = figures.stallP999Ms;
}

template <class T>
void awaitSettled(QCoro::Task<T> task) {
  bool done = false;
  QEventLoop loop;
  auto waiter = [](QCoro::Task<T> task, bool& done, QEventLoop& loop) -> QCoro::Task<void> {
    co_await vorn::platform::captureOutcome<T>(std::move(task));
    done = true;
    loop.quit();
  };
  auto running = waiter(std::move(task), done, loop);
  if (!done) loop.exec();
}

// Starts `count` writes at once, then lets the event loop run until all ended.
template <class T>
Figures runBurst(int count, const std::function<QCoro::Task<T>(int)>& startWrite) {
  Figures figures;
  QElapsedTimer total;
  total.start();
  int open = count;
  QEventLoop loop;
  auto settle = [](QCoro::Task<T> task, int& open, QEventLoop& loop) -> QCoro::Task<void> {
    co_await vorn::platform::captureOutcome<T>(std::move(task));
    if (--open == 0) loop.quit();
  };
  std::vector<QCoro::Task<void>> settling;
  settling.reserve(count);
  const ThreadClock clock;
  for (int i = 0; i < count; ++i) {
    const qint64 before = clock.heldNs();
    QCoro::Task<T> write = startWrite(i);
    figures.callMs = std::max(figures.callMs, toMs(clock.heldNs() - before));
    settling.push_back(settle(std::move(write), open, loop));
  }
  StallMeter meter(clock);
  meter.start();
  if (open > 0) loop.exec();
  meter.stop();
  figures.take(meter);
  figures.totalMs = static_cast<double>(total.nsecsElapsed()) / 1e6;
  return figures;
}

// A store shaped like a used one: about 13 KB over 200 keys.
Json typicalValue(int i) {
  switch (i % 5) {
    case 0:
      return i % 2 == 0;
    case 1:
      return i * 37;
    case 2:
      return i / 3.0;
    case 3:
      return "value text " + std::to_string(i);
    default: {
      Json list = Json::array();
      for (int j = 0; j < 10; ++j) list.push_back("{\"vod_id\":" + std::to_string(j) + "}");
      return list;
    }
  }
}

void BM_PreferenceWriteBurst(benchmark::State& state) {
  QTemporaryDir root;
  const auto folders = vorn::platform::StandardFolders::under(root.path());
  DiagnosticLogService log(folders);
  awaitSettled(log.init());
  DesktopPreferences preferences(DesktopPreferences::storePath(folders), log);
  for (int i = 0; i < 200; ++i) {
    awaitSettled(preferences.set("desktop_setting_" + std::to_string(i), typicalValue(i)));
  }
  const std::function<QCoro::Task<bool>(int)> write = [&preferences](int i) {
    return preferences.set("playback_memory_position_42", i);
  };
  for (auto _ : state) report(state, runBurst(kBurst, write));
}
BENCHMARK(BM_PreferenceWriteBurst)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_LogLineBurst(benchmark::State& state) {
  QTemporaryDir root;
  DiagnosticLogService log(vorn::platform::StandardFolders::under(root.path()));
  awaitSettled(log.init());
  const std::function<QCoro::Task<void>(int)> write = [&log](int i) {
    return log.info(QStringLiteral("播放进度已保存"),
                    Json{{"videoId", "v-42"}, {"positionMs", i * 1000}, {"source", "burst"}});
  };
  for (auto _ : state) report(state, runBurst(kBurst, write));
}
BENCHMARK(BM_LogLineBurst)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// The same meter with nothing to do, as long as a log burst takes.
void BM_IdleEventLoop(benchmark::State& state) {
  for (auto _ : state) {
    const ThreadClock clock;
    StallMeter meter(clock);
    QEventLoop loop;
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    meter.start();
    loop.exec();
    meter.stop();
    Figures figures;
    figures.take(meter);
    figures.totalMs = 5000;
    report(state, figures);
  }
}
BENCHMARK(BM_IdleEventLoop)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
