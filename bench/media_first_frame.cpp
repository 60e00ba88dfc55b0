// Time from opening a local clip to its first frame: through the media player
// layer, next to the mpv command opening the same clip in the same run.
//
// With a display (DISPLAY set and OpenGL available) the layer's time runs to
// the first frame drawn into a VideoSurface in a real window; without one it
// runs to the first decoded frame with the engine's video output off, which
// is what the mpv command measures (--vo=null).
//
// With a display it also measures the GUI thread while the clip plays into
// the window: the time it spends delivering events (the engine's calls, the
// paints), per frame drawn, and the longest single delivery. Both windows of
// the program share that thread.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/media/media_engine.h"
#include "platform/media/video_controller.h"
#include "platform/media/video_surface.h"
#include "platform/media/video_view.h"

namespace {

using vorn::platform::Media;
using vorn::platform::MediaPlayer;
using vorn::platform::MediaPlayerConfiguration;
using vorn::platform::createMediaPlayer;
using vorn::platform::VideoController;
using vorn::platform::VideoSurface;
using vorn::platform::VideoView;

const QString& clipPath() {
  static QTemporaryDir folder;
  static const QString path = [] {
    const QString clip = folder.filePath(QStringLiteral("bench.mp4"));
    QProcess::execute(QStringLiteral("ffmpeg"),
                      {QStringLiteral("-v"),
                       QStringLiteral("error"),
                       QStringLiteral("-y"),
                       QStringLiteral("-f"),
                       QStringLiteral("lavfi"),
                       QStringLiteral("-i"),
                       QStringLiteral("testsrc=size=640x360:rate=25:duration=10"),
                       QStringLiteral("-f"),
                       QStringLiteral("lavfi"),
                       QStringLiteral("-i"),
                       QStringLiteral("sine=duration=10"),
                       QStringLiteral("-c:v"),
                       QStringLiteral("libx264"),
                       QStringLiteral("-preset"),
                       QStringLiteral("ultrafast"),
                       QStringLiteral("-pix_fmt"),
                       QStringLiteral("yuv420p"),
                       QStringLiteral("-c:a"),
                       QStringLiteral("aac"),
                       QStringLiteral("-shortest"),
                       clip});
    return clip;
  }();
  return path;
}

template <typename T>
bool finish(QCoro::Task<T>& task) {
  return QTest::qWaitFor([&] { return task.isReady(); }, 10000);
}

void releaseQuietly(MediaPlayer& player) {
  auto releasing = player.release();
  finish(releasing);
}

bool drawsIntoWindow() {
  return !qEnvironmentVariableIsEmpty("DISPLAY") && VideoSurface::isSupported();
}

void BM_LayerOpenToFirstFrame(benchmark::State& state) {
  if (!QFile::exists(clipPath())) return state.SkipWithError("ffmpeg could not make the clip");
  const bool window = drawsIntoWindow();
  QWidget host;
  VideoView* view = nullptr;
  if (window) {
    host.resize(640, 360);
    auto* layout = new QVBoxLayout(&host);
    layout->setContentsMargins(0, 0, 0, 0);
    view = new VideoView(&host);
    layout->addWidget(view);
    host.show();
    if (!QTest::qWaitForWindowExposed(&host)) return state.SkipWithError("window not shown");
  }
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    MediaPlayerConfiguration configuration;
    configuration.audioOutput = QStringLiteral("null");
    if (!window) configuration.videoOutput = QStringLiteral("null");
    const std::unique_ptr<MediaPlayer> engine = createMediaPlayer(configuration);
    MediaPlayer& player = *engine;
    VideoController controller(player, false);
    std::unique_ptr<QSignalSpy> frames;
    if (view) {
      view->setController(&controller);
      frames = std::make_unique<QSignalSpy>(view->surface(), &VideoSurface::frameRendered);
    }
    QSignalSpy decoded(&player, &MediaPlayer::videoParamsChanged);
    auto opening = player.open(Media{clipPath(), {}}, true);
    const bool shown =
        frames
            ? QTest::qWaitFor([&] { return !frames->isEmpty(); }, 10000)
            : QTest::qWaitFor([&] { return player.state().videoParams.width.has_value(); }, 10000);
    state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
    if (!shown) state.SkipWithError("no frame");
    finish(opening);
    if (view) view->setController(nullptr);
    releaseQuietly(player);
  }
  state.SetLabel(window ? "window, software GL" : "no video output");
}
BENCHMARK(BM_LayerOpenToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// Times every event the GUI thread delivers (the outermost deliveries: posted
// calls, timers, paints), which is the time the thread is held.
class TimedApplication : public QApplication {
 public:
  using QApplication::QApplication;

  bool notify(QObject* receiver, QEvent* event) override {
    if (depth_ > 0) return deliver(receiver, event);
    QElapsedTimer clock;
    clock.start();
    const bool result = deliver(receiver, event);
    const qint64 busy = clock.nsecsElapsed();
    busyNs_ += busy;
    longestNs_ = std::max(longestNs_, busy);
    return result;
  }

  void resetClock() {
    busyNs_ = 0;
    longestNs_ = 0;
  }
  double busyMs() const { return static_cast<double>(busyNs_) / 1e6; }
  double longestMs() const { return static_cast<double>(longestNs_) / 1e6; }

 private:
  bool deliver(QObject* receiver, QEvent* event) {
    ++depth_;
    const bool result = QApplication::notify(receiver, event);
    --depth_;
    return result;
  }

  int depth_ = 0;
  qint64 busyNs_ = 0;
  qint64 longestNs_ = 0;
};

TimedApplication* timedApplication() { return static_cast<TimedApplication*>(qApp); }

// Runs the event loop (so the thread really waits when idle) for `duration`.
void runEventLoopFor(std::chrono::milliseconds duration) {
  QEventLoop loop;
  QTimer::singleShot(duration, &loop, &QEventLoop::quit);
  loop.exec();
}

void BM_LayerGuiThreadPerRenderedFrame(benchmark::State& state) {
  if (!QFile::exists(clipPath())) return state.SkipWithError("ffmpeg could not make the clip");
  if (!drawsIntoWindow()) return state.SkipWithError("needs a display with OpenGL");
  QWidget host;
  host.resize(640, 360);
  auto* layout = new QVBoxLayout(&host);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* view = new VideoView(&host);
  layout->addWidget(view);
  host.show();
  if (!QTest::qWaitForWindowExposed(&host)) return state.SkipWithError("window not shown");
  MediaPlayerConfiguration configuration;
  configuration.audioOutput = QStringLiteral("null");
  const std::unique_ptr<MediaPlayer> player = createMediaPlayer(configuration);
  VideoController controller(*player, false);
  view->setController(&controller);
  QSignalSpy frames(view->surface(), &VideoSurface::frameRendered);
  auto opening = player->open(Media{clipPath(), {}}, true);
  if (!QTest::qWaitFor([&] { return frames.size() >= 5; }, 10000)) {
    return state.SkipWithError("no frame");
  }
  for (auto _ : state) {
    frames.clear();
    timedApplication()->resetClock();
    runEventLoopFor(std::chrono::seconds(4));
    const double perFrame =
        frames.isEmpty() ? 0.0 : timedApplication()->busyMs() / static_cast<double>(frames.size());
    state.SetIterationTime(perFrame / 1e3);
    state.counters["frames"] = static_cast<double>(frames.size());
    state.counters["gui_ms_per_frame"] = perFrame;
    state.counters["longest_event_ms"] = timedApplication()->longestMs();
  }
  finish(opening);
  view->setController(nullptr);
  releaseQuietly(*player);
  state.SetLabel("window, software GL, 640x360 at 25 fps");
}
BENCHMARK(BM_LayerGuiThreadPerRenderedFrame)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_MpvCommandOpenToFirstFrame(benchmark::State& state) {
  const QString mpv = QStandardPaths::findExecutable(QStringLiteral("mpv"));
  if (mpv.isEmpty()) return state.SkipWithError("mpv is not installed");
  if (!QFile::exists(clipPath())) return state.SkipWithError("ffmpeg could not make the clip");
  for (auto _ : state) {
    QElapsedTimer timer;
    timer.start();
    const int exitCode =
        QProcess::execute(mpv, {QStringLiteral("--no-config"), QStringLiteral("--vo=null"),
                                QStringLiteral("--ao=null"), QStringLiteral("--frames=1"),
                                QStringLiteral("--really-quiet"), clipPath()});
    state.SetIterationTime(static_cast<double>(timer.nsecsElapsed()) / 1e9);
    if (exitCode != 0) state.SkipWithError("mpv failed");
  }
}
BENCHMARK(BM_MpvCommandOpenToFirstFrame)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  TimedApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
