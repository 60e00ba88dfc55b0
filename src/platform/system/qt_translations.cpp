#include "platform/system/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace vorn::platform {

QString qtTranslationsFolder() {
#ifdef Q_OS_WIN
  return QCoreApplication::applicationDirPath() + QStringLiteral("/translations");
#else
  return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
#endif
}

QStringList qtTranslationCatalogues() {
#ifdef Q_OS_WIN
  return {QStringLiteral("qtbase_zh_CN")};
#else
  return {QStringLiteral("qtbase_zh_CN"), QStringLiteral("qtwebengine_zh_CN")};
#endif
}

QStringList installQtTranslations(QCoreApplication& application, const QString& folder) {
  QStringList missing;
  for (const QString& catalogue : qtTranslationCatalogues()) {
    auto* translator = new QTranslator(&application);
    if (translator->load(catalogue, folder) && QCoreApplication::installTranslator(translator)) {
      continue;
    }
    delete translator;
    missing.push_back(catalogue);
  }
  return missing;
}

}  // namespace vorn::platform
