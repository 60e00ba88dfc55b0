#include "platform/folders/standard_folders.h"

#include <QDir>
#include <QStandardPaths>

namespace vorn::platform {

namespace {

QString environmentFolder(const char* name) {
  const QString value = qEnvironmentVariable(name).trimmed();
  return value.isEmpty() ? QString() : QDir::cleanPath(value);
}

QString roamingApplicationData() {
#if defined(Q_OS_WIN)
  return environmentFolder("APPDATA");
#else
  QString dataHome = environmentFolder("XDG_DATA_HOME");
  if (dataHome.isEmpty()) dataHome = QDir::homePath() + QStringLiteral("/.local/share");
  return dataHome;
#endif
}

QString firstLocation(QStandardPaths::StandardLocation location) {
  return QDir::cleanPath(QStandardPaths::writableLocation(location));
}

}  // namespace

StandardFolders StandardFolders::system() {
  StandardFolders folders;
  folders.roamingAppData = roamingApplicationData();
  folders.applicationSupport = environmentFolder("VORN_APP_SUPPORT_DIR");
  if (folders.applicationSupport.isEmpty()) {
#if defined(Q_OS_WIN)
    folders.applicationSupport = folders.roamingAppData + QStringLiteral("/Vorn/vorn_desktop");
#else
    folders.applicationSupport = folders.roamingAppData + QStringLiteral("/vorn_desktop");
#endif
  }
  folders.temporary = QDir::cleanPath(QDir::tempPath());
  folders.documents = firstLocation(QStandardPaths::DocumentsLocation);
  folders.downloads = firstLocation(QStandardPaths::DownloadLocation);
  return folders;
}

StandardFolders StandardFolders::under(const QString& root) {
  const QDir base(root);
  StandardFolders folders;
  folders.applicationSupport = base.filePath(QStringLiteral("support"));
  folders.temporary = base.filePath(QStringLiteral("tmp"));
  folders.documents = base.filePath(QStringLiteral("documents"));
  folders.downloads = base.filePath(QStringLiteral("downloads"));
  folders.roamingAppData = base.filePath(QStringLiteral("roaming"));
  for (const QString& path : {folders.applicationSupport, folders.temporary, folders.documents,
                              folders.downloads, folders.roamingAppData}) {
    QDir().mkpath(path);
  }
  return folders;
}

}  // namespace vorn::platform
