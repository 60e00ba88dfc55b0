// Start-up as a user sees it: from starting the program to its main window's
// first frame on screen, for the real program (configuration from a fake
// service on 127.0.0.1) against a bare Qt Widgets window of 1440 x 900, run
// alternately in the same session; medians and their ratio are reported, and
// whether QtWebEngine or libmpv were mapped at the program's first frame.
// Meaningful under a real display server (Xvfb); the offscreen platform
// gives a smoke run.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <vector>

#include "support/fake_service.h"

namespace {

struct Start {
  double milliseconds = -1;
  QByteArray errors;  // the end of the program's standard error, when it did not report
  bool webEngineMapped = false;
  bool mpvMapped = false;
};

// Starts the program and waits for its first-frame line (at most 60 s).
Start timeStart(const QString& program, const QProcessEnvironment& environment) {
  QProcess process;
  process.setProcessEnvironment(environment);
  process.setProcessChannelMode(QProcess::SeparateChannels);
  QEventLoop loop;
  Start start;
  QElapsedTimer elapsed;
  QObject::connect(&process, &QProcess::readyReadStandardOutput, &loop, [&] {
    while (process.canReadLine()) {
      const QByteArray line = process.readLine();
      if (!line.startsWith("first-frame")) continue;
      start.milliseconds = elapsed.nsecsElapsed() / 1e6;
      start.webEngineMapped = line.contains("webengine=1");
      start.mpvMapped = line.contains("mpv=1");
      loop.quit();
    }
  });
  QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
  QTimer::singleShot(60000, &loop, &QEventLoop::quit);
  elapsed.start();
  process.start(program, {});
  loop.exec();
  if (start.milliseconds < 0) start.errors = process.readAllStandardError().right(400);
  process.kill();
  process.waitForFinished(5000);
  return start;
}

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void BM_MainWindowFirstFrameAgainstBareWindow(benchmark::State& state) {
  vorn::testing::FakeService service;
  if (!service.listen()) {
    state.SkipWithError("the fake service cannot listen");
    return;
  }
  const QString binDir = QCoreApplication::applicationDirPath();
  QTemporaryDir support;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("VORN_FIRST_FRAME_REPORT", "1");
  environment.insert("VORN_CONFIG_URL", service.configUrl());
  environment.insert("VORN_APP_SUPPORT_DIR", support.path());
  std::vector<double> program;
  std::vector<double> bare;
  bool webEngineMapped = false;
  bool mpvMapped = false;
  for (auto _ : state) {
    const Start bareStart = timeStart(QDir(binDir).filePath("bench_bare_window"), environment);
    const Start programStart = timeStart(QDir(binDir).filePath("vorn_desktop"), environment);
    if (bareStart.milliseconds < 0 || programStart.milliseconds < 0) {
      const QByteArray message = "a program did not report its first frame: " +
                                 bareStart.errors + programStart.errors;
      state.SkipWithError(message.constData());
      return;
    }
    bare.push_back(bareStart.milliseconds);
    program.push_back(programStart.milliseconds);
    webEngineMapped = webEngineMapped || programStart.webEngineMapped;
    mpvMapped = mpvMapped || programStart.mpvMapped;
  }
  const double bareMedian = median(bare);
  const double programMedian = median(program);
  state.counters["bare_ms"] = bareMedian;
  state.counters["program_ms"] = programMedian;
  state.counters["ratio"] = bareMedian > 0 ? programMedian / bareMedian : 0;
  state.counters["webengine_mapped"] = webEngineMapped ? 1 : 0;
  state.counters["mpv_mapped"] = mpvMapped ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  // Seven alternating pairs on a display; one pair as a smoke run offscreen.
  int runs = qEnvironmentVariableIntValue("VORN_STARTUP_RUNS");
  if (runs <= 0) runs = qgetenv("QT_QPA_PLATFORM") == "offscreen" ? 1 : 7;
  benchmark::RegisterBenchmark("MainWindowFirstFrameAgainstBareWindow",
                               BM_MainWindowFirstFrameAgainstBareWindow)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(runs);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
