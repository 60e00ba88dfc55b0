// The host program on Linux: the same behaviour as the Windows host, with
// Linux means.
#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

#include "host/common/app_loader.h"
#include "host/common/host_window.h"

namespace {
QString programDirectory(const char* argv0) {
  QFileInfo self(QStringLiteral("/proc/self/exe"));
  if (self.exists()) return QFileInfo(self.canonicalFilePath()).absolutePath();
  return QFileInfo(QString::fromLocal8Bit(argv0)).absolutePath();
}
}  // namespace

int main(int argc, char** argv) {
  // The application library is loaded first, so a missing or broken install
  // is reported before any window system is touched.
  QString error;
  auto loader = vorn::host::AppLoader::load(programDirectory(argv[0]), &error);
  if (!loader) {
    std::fprintf(stderr, "vorn_desktop: %s\n", error.toLocal8Bit().constData());
    return 1;
  }

  QApplication application(argc, argv);
  QApplication::setQuitOnLastWindowClosed(true);
  QStringList arguments = QCoreApplication::arguments();
  if (!arguments.isEmpty()) arguments.removeFirst();
  vorn::host::startMainWindow(loader->entry(), arguments);
  return application.exec();
}
