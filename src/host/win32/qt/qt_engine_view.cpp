#include "qt/qt_engine_view.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QRect>
#include <QString>
#include <QTimer>
#include <QWindow>
#include <string>
#include <vector>

#include "platform/engine/host_application.h"
#include "platform/engine/method_channel.h"
#include "platform/engine/object_census.h"
#include "platform/media/video_picture_choice.h"
#include "platform/system/shared_opengl_contexts.h"
#include "platform/system/thread_exit_safety.h"
#include "platform/windows/window_controller.h"
#include "platform/windows/window_registry.h"
#include "qt/embedded_window_mirror.h"
#include "qt/host_window_frame.h"
#include "qt/qt_host_method_channel.h"
#include "win32_window.h"

namespace vorn::host {

namespace {

constexpr const char* kMainWindowTitle = "澜屿视频";
constexpr const char* kBossKeyChannel = "vorn/boss_key";

// The arguments as a C argument vector of UTF-8 texts, kept for the life of
// the process (the engine starter may run again for later windows).
struct EntryArguments {
  explicit EntryArguments(std::vector<std::string> arguments) : texts(std::move(arguments)) {
    for (const auto& text : texts) pointers.push_back(text.c_str());
    pointers.push_back(nullptr);
  }
  int count() const { return static_cast<int>(texts.size()); }

  std::vector<std::string> texts;
  std::vector<const char*> pointers;
};

// Qt's application object, made once; Qt needs its argument vector for its
// whole life.
void EnsureApplication() {
  if (QCoreApplication::instance()) return;
  platform::keepThreadExitsSafe();
  static int argc = 1;
  static char programName[] = "vorn_desktop";
  static char* argv[] = {programName, nullptr};
  // OpenGL contexts share with one global context (a window with both a page
  // and a video needs it), made on a worker when the first OpenGL user is on
  // its way, so that neither the first frame nor a page without OpenGL waits
  // for setting up OpenGL.
  platform::prepareSharedOpenGlContexts();
  auto* application = new platform::HostApplication(argc, argv);
  platform::startObjectCensusFromEnvironment();
  // The program runs until the main window is gone, whatever other windows
  // show: closing the player window while the main window sits in the tray
  // must not end it.
  application->setQuitOnLastWindowClosed(false);
}

// Runs the entry routine on every window the registry makes: the main window
// with the launch arguments and the boss-key channel (opened before the
// application looks for it), later windows with neither.
void InstallEngineStarter(const EngineProject& project) {
  auto mainArguments = std::make_shared<EntryArguments>(project.entryArguments);
  auto noArguments = std::make_shared<EntryArguments>(std::vector<std::string>());
  const VornAppEntry entry = project.entry;
  bool firstWindow = true;
  platform::WindowRegistry::instance().setEngineStarter(
      [entry, mainArguments, noArguments, firstWindow](platform::Engine* engine) mutable {
        if (!entry) return;
        if (!firstWindow) {
          entry(engine, 0, noArguments->pointers.data());
          return;
        }
        firstWindow = false;
        // The main window becomes a child of the host's window, where what
        // OpenGL draws may not show (under Wine it does not): its videos are
        // drawn as images, marked before the application makes any.
        platform::drawVideoPicturesAsImages(engine->window());
        new platform::MethodChannel(QString::fromUtf8(kBossKeyChannel), engine);
        entry(engine, mainArguments->count(), mainArguments->pointers.data());
      });
}

}  // namespace

std::unique_ptr<EngineView> QtEngineView::CreateMainView(int width, int height,
                                                         const EngineProject& project) {
  EnsureApplication();
  InstallEngineStarter(project);
  auto& registry = platform::WindowRegistry::instance();
  const int id = registry.createWindow(QString(), QString::fromUtf8(kMainWindowTitle),
                                       QRect(0, 0, width, height));
  if (!registry.window(id)) return nullptr;
  return std::make_unique<QtEngineView>(id, true);
}

QtEngineView::QtEngineView(int windowId, bool mainWindow)
    : windowId_(windowId),
      mainWindow_(mainWindow),
      engine_(platform::WindowRegistry::instance().engine(windowId)),
      widget_(platform::WindowRegistry::instance().window(windowId)) {
  if (!widget_) return;
  // The main window's widget becomes a child of the host's window: no frame
  // of its own.
  if (mainWindow_) widget_->setWindowFlag(Qt::FramelessWindowHint);
  widget_->winId();
}

QtEngineView::~QtEngineView() {
  QObject::disconnect(createdConnection_);
  QObject::disconnect(destroyedConnection_);
  if (!mainWindow_) return;
  delete mirror_;
  // The host's window is going: the widget leaves it first, and every
  // window's application ends while Qt is still up.
  if (widget_ && widget_->windowHandle()) widget_->windowHandle()->setParent(nullptr);
  platform::WindowRegistry::instance().closeAll();
  delete hostWindow_;
}

bool QtEngineView::HasEngine() const { return engine_ != nullptr; }

HWND QtEngineView::ViewWindow() const {
  return widget_ ? reinterpret_cast<HWND>(widget_->winId()) : nullptr;
}

std::optional<LRESULT> QtEngineView::HandleTopLevelWindowProc(HWND window, UINT message,
                                                              WPARAM wparam, LPARAM lparam) {
  if (mainWindow_ && message == WM_CLOSE) return HandleClose(window);
  if (frame_) return frame_->HandleMessage(message, wparam, lparam);
  return std::nullopt;
}

// The user closes the host's window: the application decides, as it does for
// its own windows (it may keep running in the tray). Only a close it accepts
// reaches the default procedure, which destroys the host's window.
std::optional<LRESULT> QtEngineView::HandleClose(HWND host) {
  if (!widget_) return std::nullopt;
  if (!widget_->close()) return 0;
  if (widget_ && widget_->windowHandle()) widget_->windowHandle()->setParent(nullptr);
  (void)host;
  return std::nullopt;
}

void QtEngineView::RegisterPlugin(const char*) {
  // The platform layer is the engine's plugins: it is linked into the
  // process and serves every window's engine without a registration.
}

void QtEngineView::SetWindowCreatedCallback(std::function<void(EngineView&)> callback) {
  QObject::disconnect(createdConnection_);
  if (!callback) return;
  createdConnection_ = QObject::connect(
      &platform::WindowRegistry::instance(), &platform::WindowRegistry::windowCreated,
      [callback = std::move(callback), self = windowId_](int windowId) {
        if (windowId == self) return;
        QtEngineView view(windowId, false);
        callback(view);
      });
}

void QtEngineView::SetNextFrameCallback(std::function<void()> callback) {
  if (!engine_ || !callback) return;
  auto onFrame = [this, callback = std::move(callback)] {
    if (widget_) widget_->show();
    if (mirror_) mirror_->SetHostWindowShown();
    callback();
  };
  if (engine_->hasProducedFirstFrame()) {
    QTimer::singleShot(0, engine_, onFrame);
  } else {
    QObject::connect(engine_, &platform::Engine::firstFrame, engine_, onFrame,
                     Qt::SingleShotConnection);
  }
}

std::unique_ptr<HostMethodChannel> QtEngineView::OpenMethodChannel(const std::string& name) {
  if (!engine_) return nullptr;
  const QString channelName = QString::fromStdString(name);
  platform::MethodChannel* channel = engine_->methodChannel(channelName);
  if (!channel) channel = new platform::MethodChannel(channelName, engine_);
  return std::make_unique<QtHostMethodChannel>(channel);
}

void QtEngineView::ReloadSystemFonts() {
  // Widgets lay their texts out again with the fonts the system now has.
  QCoreApplication::postEvent(QCoreApplication::instance(),
                              new QEvent(QEvent::ApplicationFontChange));
}

void QtEngineView::ForceRedraw() {
  if (!widget_) return;
  // By now the host has made the view its content: Qt takes the host's window
  // as the widget's parent, so that it treats the widget as a child window.
  const HWND view = ViewWindow();
  const HWND host = GetAncestor(view, GA_PARENT);
  if (mainWindow_ && host && host != GetDesktopWindow() && !hostWindow_) AdoptHostWindow(host);
  widget_->update();
}

void QtEngineView::AdoptHostWindow(HWND host) {
  hostWindow_ = QWindow::fromWinId(reinterpret_cast<WId>(host));
  // Qt makes a window a child (its style, and its place read relative to the
  // parent) only when it moves the window into the parent itself: the view
  // leaves the host's window first. Left a top-level in Qt's eyes, its place
  // was read in screen coordinates, and every position mapped to the screen
  // (where a drop-down list or a menu opens) was off by where the host's
  // window once stood.
  SetParent(ViewWindow(), nullptr);
  PlaceInHostWindow(host);
  widget_->show();
  mirror_ = new EmbeddedWindowMirror(widget_, host, [this, host] { KeepInHostWindow(host); });
  // The host's window is what the user sees as the main window: its place,
  // state, title bar and task-bar entry follow the application from now on.
  frame_ = std::make_shared<HostWindowFrame>(host);
  if (engine_ && engine_->windowController()) engine_->windowController()->setFrame(frame_);
  // The application closing its main window (not the user at the frame) ends
  // the host's window, and with it the program.
  destroyedConnection_ = QObject::connect(&platform::WindowRegistry::instance(),
                                          &platform::WindowRegistry::windowDestroyed,
                                          [self = windowId_, host](int windowId) {
                                            if (windowId == self && IsWindow(host))
                                              PostMessageW(host, WM_CLOSE, 0, 0);
                                          });
}

void QtEngineView::SetViewWindowChangedCallback(std::function<void(HWND view)> callback) {
  viewWindowChanged_ = std::move(callback);
}

// Qt makes a widget's native window anew when the window first needs another
// kind of surface (the first OpenGL video in the main window). The new window
// knows no parent: it goes back into the host's window, at the host's size.
void QtEngineView::KeepInHostWindow(HWND host) {
  QWindow* window = widget_ ? widget_->windowHandle() : nullptr;
  if (!window || !hostWindow_ || window->parent() == hostWindow_ || !IsWindow(host)) return;
  PlaceInHostWindow(host);
  if (viewWindowChanged_) viewWindowChanged_(ViewWindow());
}

// Qt's window of the widget becomes the child of the host's window, filling
// its client area. The place goes to the widget and to Qt's window: either
// may hold another one (the widget the middle of the screen it was given
// while hidden, Qt's window the place it had as a top-level), and a widget
// that believes it is there already passes nothing on.
void QtEngineView::PlaceInHostWindow(HWND host) {
  QWindow* window = widget_->windowHandle();
  window->setParent(hostWindow_);
  RECT area{};
  GetClientRect(host, &area);
  const QRect filled(0, 0, area.right - area.left, area.bottom - area.top);
  widget_->setGeometry(filled);
  window->setGeometry(filled);
}

int RunEngineMessageLoop() {
  if (!QCoreApplication::instance()) return RunMessageLoop();
  const int exitCode = QApplication::exec();
  // Nothing makes OpenGL after the loop; a worker still making the global
  // context is waited for.
  platform::finishSharedOpenGlContexts();
  return exitCode;
}

std::unique_ptr<EngineView> CreateQtEngineView(int width, int height,
                                               const EngineProject& project) {
  return QtEngineView::CreateMainView(width, height, project);
}

}  // namespace vorn::host
