#include "host/common/app_loader.h"

#include <QDir>
#include <QFileInfo>

namespace vorn::host {

namespace {
QString appLibraryPath(const QString& programDir) {
#if defined(Q_OS_WIN)
  const QString fileName = QStringLiteral("app.dll");
#elif defined(Q_OS_MACOS)
  const QString fileName = QStringLiteral("libapp.dylib");
#else
  const QString fileName = QStringLiteral("libapp.so");
#endif
  return QDir(programDir).filePath(QStringLiteral("data/") + fileName);
}
}  // namespace

std::unique_ptr<AppLoader> AppLoader::load(const QString& programDir, QString* error) {
  const QString path = appLibraryPath(programDir);
  if (!QFileInfo::exists(path)) {
    *error = QStringLiteral("application library not found: %1").arg(path);
    return nullptr;
  }
  std::unique_ptr<AppLoader> loader(new AppLoader);
  loader->library_.setFileName(path);
  if (!loader->library_.load()) {
    *error = QStringLiteral("cannot load the application library: %1")
                 .arg(loader->library_.errorString());
    return nullptr;
  }
  loader->entry_ = reinterpret_cast<VornAppEntry>(loader->library_.resolve(VORN_APP_ENTRY_SYMBOL));
  if (!loader->entry_) {
    *error = QStringLiteral("the application library has no entry routine %1: %2")
                 .arg(QLatin1String(VORN_APP_ENTRY_SYMBOL), loader->library_.errorString());
    return nullptr;
  }
  return loader;
}

}  // namespace vorn::host
