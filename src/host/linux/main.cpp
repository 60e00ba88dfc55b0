// The host program on Linux: the same behaviour as the Windows host, with
// Linux means.
#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <cstdio>
#include <string>

#include "host/common/app_loader.h"
#include "host/common/host_window.h"
#include "host/linux/crash_writer.h"
#include "host/linux/single_instance.h"
#include "host/linux/x11_hot_key_registrar.h"
#include "platform/folders/crash_dump_folder.h"
#include "platform/folders/standard_folders.h"
#include "platform/engine/host_application.h"
#include "platform/system/font_database_preload.h"
#include "platform/system/free_memory.h"
#include "platform/system/shared_opengl_contexts.h"
#include "platform/windows/window_registry.h"

namespace {
QString programDirectory(const char* argv0) {
  QFileInfo self(QStringLiteral("/proc/self/exe"));
  if (self.exists()) return QFileInfo(self.canonicalFilePath()).absolutePath();
  return QFileInfo(QString::fromLocal8Bit(argv0)).absolutePath();
}
}  // namespace

int main(int argc, char** argv) {
  vorn::platform::limitAllocatorArenas();
  const auto folders = vorn::platform::StandardFolders::system();
  const QString crashFolder = vorn::platform::crashDumpFolder(folders);
  if (!crashFolder.isEmpty()) {
    vorn::host::installCrashWriter(QFile::encodeName(crashFolder).toStdString());
  }
  // A second copy ends at once and leaves the running one as it is. A lock
  // that cannot be taken for any other reason is no second copy: the program
  // cannot keep its data there, and says so.
  const std::string supportFolder = QFile::encodeName(folders.applicationSupport).toStdString();
  const vorn::host::SingleInstanceLock lock = vorn::host::acquireSingleInstance(supportFolder);
  if (lock.outcome == vorn::host::SingleInstance::heldByAnother) return 0;
  if (lock.outcome != vorn::host::SingleInstance::acquired) {
    std::fprintf(stderr, "vorn_desktop: cannot use the data folder %s: %s\n", supportFolder.c_str(),
                 lock.reason.c_str());
    return 1;
  }

  // The application library is loaded first, so a missing or broken install
  // is reported before any window system is touched.
  QString error;
  auto loader = vorn::host::AppLoader::load(programDirectory(argv[0]), &error);
  if (!loader) {
    std::fprintf(stderr, "vorn_desktop: %s\n", error.toLocal8Bit().constData());
    return 1;
  }

  // OpenGL contexts share with one global context (the web engine and a
  // window with both a page and a video need it), made on a worker when the
  // first of them is on its way, so that neither the first frame nor a page
  // without OpenGL pays for setting up OpenGL.
  vorn::platform::prepareSharedOpenGlContexts();
  vorn::platform::HostApplication application(argc, argv);
  // Ends before the application object, on every way out of here.
  const auto finishSharedOpenGl = qScopeGuard(vorn::platform::finishSharedOpenGlContexts);
  // The fonts load meanwhile start-up waits for the service; ends before the
  // application object.
  const vorn::platform::FontDatabasePreload fontPreload;
  // The program runs until the main window is gone, whatever other windows
  // show: closing the player window while the main window sits in the tray
  // must not end it.
  QApplication::setQuitOnLastWindowClosed(false);
  QStringList arguments = QCoreApplication::arguments();
  if (!arguments.isEmpty()) arguments.removeFirst();
  auto& registry = vorn::platform::WindowRegistry::instance();
  const int mainWindowId = vorn::host::startMainWindow(
      loader->entry(), arguments, [](std::function<void()> onPress) {
        return std::unique_ptr<vorn::host::HotKeyRegistrar>(
            vorn::host::X11HotKeyRegistrar::forApplication(std::move(onPress)));
      });
  QObject::connect(&registry, &vorn::platform::WindowRegistry::windowDestroyed, &application,
                   [mainWindowId](int windowId) {
                     if (windowId == mainWindowId) QCoreApplication::quit();
                   });
  if (!registry.window(mainWindowId)) return 0;
  const int exitCode = application.exec();
  // Every window's application instance ends while Qt is still up.
  registry.closeAll();
  return exitCode;
}
