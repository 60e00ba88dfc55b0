// Time from opening a local clip to its first frame: through the media player
// layer, next to the mpv command opening the same clip in the same run.
//
// With a display (DISPLAY set and OpenGL available) the layer's time runs to
// the first frame drawn into a VideoSurface in a real window; without one it
// runs to the first decoded frame with the engine's video output off, which
// is what the mpv command measures (--vo=null).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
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
    QTest::qWaitForWindowExposed(&host);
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
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
