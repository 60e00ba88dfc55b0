// Opens and closes a top-level window again and again, as a person opens and
// closes the player window, and prints after every close what the process
// still holds: its resident memory, the private memory Windows has committed
// to it, and its live Qt objects and windows. It tells growth of the system (Wine, its
// OpenGL) from growth of what a window leaves behind.
//   vorn-window-rounds KIND ROUNDS OPEN_SECONDS CLOSED_SECONDS [VIDEO]
//   vorn-window-rounds committed PROGRAM.exe
// prints the committed private memory of the running PROGRAM.exe instead.
// KIND: "plain" (a widget window), "opengl" (a window with an OpenGL widget
// that draws every frame), "video" (a window with the platform's video view
// playing the file VIDEO through the engine, as the player window does).
// Output: one line per round after its window closed, tab-separated:
//   round  resident_mb  committed_private_mb  objects  windows
// windows.h first: the other two need its types.
#include <windows.h>

#include <psapi.h>
#include <tlhelp32.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <QScopeGuard>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/async/fire_and_forget.h"
#include "platform/engine/host_application.h"
#include "platform/media/media_engine.h"
#include "platform/media/video_controller.h"
#include "platform/media/video_view.h"
#include "platform/system/shared_opengl_contexts.h"
#include "platform/system/thread_exit_safety.h"

// Qt's object hooks (exported by QtCore, declared in a private header).
extern "C++" __declspec(dllimport) quintptr qtHookData[];

namespace {

constexpr int kAddObjectHook = 3;
constexpr int kRemoveObjectHook = 4;

QBasicAtomicInt liveObjects = Q_BASIC_ATOMIC_INITIALIZER(0);

void objectAdded(QObject*) { liveObjects.fetchAndAddRelaxed(1); }
void objectRemoved(QObject*) { liveObjects.fetchAndAddRelaxed(-1); }

double megabytes(double bytes) { return bytes / (1024.0 * 1024.0); }

// Private memory the system has committed to the process: its heaps, thread
// stacks and other allocations of Windows code (under Wine: not what Wine's
// own Linux side, such as its OpenGL driver, allocates).
double committedPrivate(HANDLE process = GetCurrentProcess()) {
  double bytes = 0;
  MEMORY_BASIC_INFORMATION region{};
  const char* address = nullptr;
  while (VirtualQueryEx(process, address, &region, sizeof(region)) == sizeof(region)) {
    if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) bytes += region.RegionSize;
    const char* next = static_cast<const char*>(region.BaseAddress) + region.RegionSize;
    if (next <= address) break;
    address = next;
  }
  return bytes;
}

void runEventLoopFor(int milliseconds) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < milliseconds) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

class DrawingWidget : public QOpenGLWidget {
 public:
  explicit DrawingWidget(QWidget* parent) : QOpenGLWidget(parent) {
    auto* timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    timer->start(16);
  }

 protected:
  void paintGL() override {
    QOpenGLFunctions* gl = context()->functions();
    gl->glClearColor(float(frame_ % 60) / 60.0f, 0.2f, 0.4f, 1.0f);
    gl->glClear(GL_COLOR_BUFFER_BIT);
    ++frame_;
  }

 private:
  int frame_ = 0;
};

// The player lives until its release has ended.
QCoro::Task<void> releaseAndDrop(std::shared_ptr<vorn::platform::MediaPlayer> player) {
  co_await player->release();
}

// A window of the kind asked, shown; closing it deletes it with everything in it.
QWidget* openWindow(const QByteArray& kind, const QString& video) {
  auto* window = new QWidget(nullptr, Qt::Window);
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->setWindowTitle(QStringLiteral("round window"));
  window->resize(1280, 760);
  auto* layout = new QVBoxLayout(window);
  layout->setContentsMargins(0, 0, 0, 0);
  if (kind == "opengl") {
    layout->addWidget(new DrawingWidget(window));
  } else if (kind == "video") {
    // The player and its controller live as long as the window, and the
    // player is released as the window goes, as the player window's does.
    std::shared_ptr<vorn::platform::MediaPlayer> player = vorn::platform::createMediaPlayer();
    auto* controller = new vorn::platform::VideoController(*player, false, window);
    auto* view = new vorn::platform::VideoView(window);
    view->setController(controller);
    layout->addWidget(view);
    QObject::connect(window, &QObject::destroyed, [player]() mutable {
      vorn::platform::fireAndForget(releaseAndDrop(player), QStringLiteral("release"));
    });
    vorn::platform::fireAndForget(player->open(vorn::platform::Media{video, {}}, true),
                                  QStringLiteral("open"));
  }
  window->show();
  return window;
}

// The committed private memory of the running program named `name`.
int printCommittedPrivateOf(const char* name) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return 1;
  const std::wstring wanted = QString::fromLocal8Bit(name).toStdWString();
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof(entry);
  DWORD id = 0;
  for (bool more = Process32FirstW(snapshot, &entry); more;
       more = Process32NextW(snapshot, &entry)) {
    if (_wcsicmp(entry.szExeFile, wanted.c_str()) == 0) id = entry.th32ProcessID;
  }
  CloseHandle(snapshot);
  HANDLE process =
      id ? OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, id) : nullptr;
  if (!process) {
    std::fprintf(stderr, "no process %s\n", name);
    return 1;
  }
  std::printf("%.0f\n", megabytes(committedPrivate(process)));
  CloseHandle(process);
  return 0;
}

int run(int argc, char** argv) {
  if (argc == 3 && QByteArray(argv[1]) == "committed") return printCommittedPrivateOf(argv[2]);
  if (argc < 5) {
    std::fprintf(stderr,
                 "usage: vorn-window-rounds plain|opengl|video ROUNDS OPEN_SECONDS "
                 "CLOSED_SECONDS [VIDEO]\n");
    return 2;
  }
  const QByteArray kind(argv[1]);
  const int rounds = std::atoi(argv[2]);
  const int openMs = std::atoi(argv[3]) * 1000;
  const int closedMs = std::atoi(argv[4]) * 1000;
  // As the Windows host sets up its application.
  vorn::platform::keepThreadExitsSafe();
  vorn::platform::prepareSharedOpenGlContexts();
  vorn::platform::HostApplication application(argc, argv);
  application.setQuitOnLastWindowClosed(false);
  const auto finish = qScopeGuard(&vorn::platform::finishSharedOpenGlContexts);
  const QString video = argc > 5 ? QString::fromLocal8Bit(argv[5]) : QString();

  // Stands for the main window that stays open.
  QWidget main;
  main.setWindowTitle(QStringLiteral("main window"));
  main.resize(800, 600);
  main.show();
  runEventLoopFor(2000);

  std::printf("round\tresident_mb\tcommitted_private_mb\tobjects\twindows\n");
  for (int round = 0; round <= rounds; ++round) {
    if (round > 0) {
      QWidget* window = openWindow(kind, video);
      runEventLoopFor(openMs);
      window->close();
    }
    runEventLoopFor(round > 0 ? closedMs : 1000);
    PROCESS_MEMORY_COUNTERS_EX counters{};
    counters.cb = sizeof(counters);
    GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                         sizeof(counters));
    std::printf("%d\t%.0f\t%.0f\t%d\t%d\n", round, megabytes(counters.WorkingSetSize),
                megabytes(committedPrivate()), liveObjects.loadRelaxed(),
                int(QApplication::topLevelWidgets().size()));
    std::fflush(stdout);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  qtHookData[kAddObjectHook] = reinterpret_cast<quintptr>(&objectAdded);
  qtHookData[kRemoveObjectHook] = reinterpret_cast<quintptr>(&objectRemoved);
  const int result = run(argc, argv);
  qtHookData[kAddObjectHook] = 0;
  qtHookData[kRemoveObjectHook] = 0;
  return result;
}
