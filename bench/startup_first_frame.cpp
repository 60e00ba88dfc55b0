// Start-up as a user sees it: from starting the program to the first frame of
// its main window on the screen, next to a bare Qt Widgets window of the same
// size started the same way in the same run. The two alternate (each round
// starts them in the other order) and the medians are compared; "ratio" is
// the program's median over the bare window's. Measure with a release build.
//
// The bench starts an Xvfb of its own and watches it: the first drawing
// (X DAMAGE) into a mapped top-level window of the main window's size is that
// program's first visible frame.
//   --rounds=N        rounds of one start each (default 7)
//   --program=PATH    the host program to start (default: this build's)
#include <benchmark/benchmark.h>
#include <poll.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSize>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <map>
#include <optional>
#include <vector>

#include "host/common/host_window.h"

namespace {

constexpr int kWidth = vorn::host::kMainWindowWidth;
constexpr int kHeight = vorn::host::kMainWindowHeight;
constexpr int kFrameLimitMs = 30000;
int rounds = 7;
QString desktopProgram = QStringLiteral(VORN_BENCH_DESKTOP_PROGRAM);

// An Xvfb server of the bench's own.
class Xvfb {
 public:
  Xvfb() {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (program.isEmpty()) return;
    process_.start(program, {QStringLiteral("-displayfd"), QStringLiteral("1"),
                             QStringLiteral("-screen"), QStringLiteral("0"),
                             QStringLiteral("1920x1080x24"), QStringLiteral("-nolisten"),
                             QStringLiteral("tcp")});
    process_.setStandardErrorFile(QProcess::nullDevice());
    while (process_.waitForReadyRead(10000)) {
      if (process_.canReadLine()) {
        display_ = QStringLiteral(":") + QString::fromLatin1(process_.readLine()).trimmed();
        return;
      }
    }
  }
  ~Xvfb() {
    process_.terminate();
    process_.waitForFinished(5000);
  }
  // ":<number>", or empty when the server did not start.
  QString display() const { return display_; }

 private:
  QProcess process_;
  QString display_;
};

// Watches the top-level windows of a display for their first drawing.
class FrameWatcher {
 public:
  explicit FrameWatcher(const QString& display) {
    connection_ = xcb_connect(display.toLatin1().constData(), nullptr);
    if (xcb_connection_has_error(connection_)) return;
    const xcb_query_extension_reply_t* damage = xcb_get_extension_data(connection_, &xcb_damage_id);
    if (!damage || !damage->present) return;
    damageNotify_ = damage->first_event + XCB_DAMAGE_NOTIFY;
    xcb_damage_query_version_reply_t* version = xcb_damage_query_version_reply(
        connection_, xcb_damage_query_version(connection_, 1, 1), nullptr);
    free(version);
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    const uint32_t events = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &events);
    xcb_flush(connection_);
    ready_ = true;
  }
  ~FrameWatcher() {
    if (connection_) xcb_disconnect(connection_);
  }
  bool isReady() const { return ready_; }

  // Waits for the first drawing into a mapped top-level window of the given
  // size; true when it came within the limit.
  bool waitForFrame(QSize size, int limitMs) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < limitMs) {
      while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        const bool drawn = handle(event, size);
        free(event);
        if (drawn) return true;
      }
      pollfd descriptor{xcb_get_file_descriptor(connection_), POLLIN, 0};
      poll(&descriptor, 1, 50);
    }
    return false;
  }

  // Forgets the windows seen so far (their program has ended).
  void reset() {
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) free(event);
    windows_.clear();
  }

 private:
  struct Window {
    QSize size;
    bool mapped = false;
  };

  bool handle(xcb_generic_event_t* event, QSize size) {
    const uint8_t type = event->response_type & 0x7f;
    if (type == XCB_CREATE_NOTIFY) {
      const auto* created = reinterpret_cast<xcb_create_notify_event_t*>(event);
      if (created->parent != root_) return false;
      windows_[created->window].size = QSize(created->width, created->height);
      const xcb_damage_damage_t damage = xcb_generate_id(connection_);
      xcb_damage_create(connection_, damage, created->window,
                        XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
      xcb_flush(connection_);
    } else if (type == XCB_CONFIGURE_NOTIFY) {
      const auto* configured = reinterpret_cast<xcb_configure_notify_event_t*>(event);
      if (auto it = windows_.find(configured->window); it != windows_.end()) {
        it->second.size = QSize(configured->width, configured->height);
      }
    } else if (type == XCB_MAP_NOTIFY) {
      const auto* mapped = reinterpret_cast<xcb_map_notify_event_t*>(event);
      if (auto it = windows_.find(mapped->window); it != windows_.end()) it->second.mapped = true;
    } else if (type == damageNotify_) {
      const auto* damaged = reinterpret_cast<xcb_damage_notify_event_t*>(event);
      const auto it = windows_.find(damaged->drawable);
      return it != windows_.end() && it->second.mapped && it->second.size == size;
    }
    return false;
  }

  xcb_connection_t* connection_ = nullptr;
  xcb_window_t root_ = 0;
  uint8_t damageNotify_ = 0;
  bool ready_ = false;
  std::map<xcb_window_t, Window> windows_;
};

struct Program {
  QString path;
  QStringList arguments;
};

// Milliseconds from starting `program` to its first frame; nothing when it
// showed none in time.
std::optional<double> startToFirstFrame(const Program& program, const QProcessEnvironment& environment,
                                        FrameWatcher& watcher) {
  QProcess process;
  process.setProcessEnvironment(environment);
  process.setStandardOutputFile(QProcess::nullDevice());
  process.setStandardErrorFile(QProcess::nullDevice());
  watcher.reset();
  QElapsedTimer clock;
  clock.start();
  process.start(program.path, program.arguments);
  const bool shown = watcher.waitForFrame(QSize(kWidth, kHeight), kFrameLimitMs);
  const double elapsedMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
  process.kill();
  process.waitForFinished(10000);
  if (!shown) return std::nullopt;
  return elapsedMs;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void BM_StartToFirstFrame(benchmark::State& state) {
  Xvfb server;
  if (server.display().isEmpty()) return state.SkipWithError("Xvfb did not start");
  FrameWatcher watcher(server.display());
  if (!watcher.isReady()) return state.SkipWithError("no X DAMAGE on the display");
  QTemporaryDir home;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("DISPLAY"), server.display());
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  // The program keeps its files in a folder of the bench's own.
  environment.insert(QStringLiteral("VORN_APP_SUPPORT_DIR"), home.filePath(QStringLiteral("support")));
  environment.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));

  const Program vorn{desktopProgram, {}};
  const Program bare{QStringLiteral(VORN_BENCH_BARE_WINDOW_PROGRAM),
                     {QString::number(kWidth), QString::number(kHeight)}};
  std::vector<double> vornTimes;
  std::vector<double> bareTimes;
  bool vornFirst = false;
  for (auto _ : state) {
    vornFirst = !vornFirst;
    std::optional<double> vornTime;
    std::optional<double> bareTime;
    if (vornFirst) vornTime = startToFirstFrame(vorn, environment, watcher);
    bareTime = startToFirstFrame(bare, environment, watcher);
    if (!vornFirst) vornTime = startToFirstFrame(vorn, environment, watcher);
    if (!vornTime || !bareTime) return state.SkipWithError("a window showed no frame in time");
    vornTimes.push_back(*vornTime);
    bareTimes.push_back(*bareTime);
    state.SetIterationTime(*vornTime / 1e3);
  }
  const double vornMedian = median(vornTimes);
  const double bareMedian = median(bareTimes);
  state.counters["program_ms"] = vornMedian;
  state.counters["bare_ms"] = bareMedian;
  state.counters["ratio"] = vornMedian / bareMedian;
  state.SetLabel("medians, Xvfb");
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  for (int i = 1; i < argc; ++i) {
    const QString argument = QString::fromLocal8Bit(argv[i]);
    if (argument.startsWith(QStringLiteral("--rounds="))) {
      rounds = std::max(1, argument.mid(argument.indexOf(QLatin1Char('=')) + 1).toInt());
    } else if (argument.startsWith(QStringLiteral("--program="))) {
      desktopProgram = argument.mid(argument.indexOf(QLatin1Char('=')) + 1);
    }
  }
  benchmark::RegisterBenchmark("BM_StartToFirstFrame", BM_StartToFirstFrame)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond)
      ->Iterations(rounds);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
