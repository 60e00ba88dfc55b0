#pragma once

#include <QString>
#include <QStringList>

class QCoreApplication;

namespace vorn::platform {

// Qt's own texts (the labels and buttons of its dialogs, the text fields'
// context menus) speak the program's language, Chinese, whatever the
// system's: the host's application object installs Qt's zh_CN catalogues at
// start (HostApplication).

// Where the catalogues are: "translations" beside the program on Windows,
// which ships them there; Qt's translations folder elsewhere (Debian's
// qt6-translations-l10n).
QString qtTranslationsFolder();
// The catalogues of the Qt modules that show texts of their own: qtbase, and
// qtwebengine where the build has a web engine.
QStringList qtTranslationCatalogues();
// Installs each catalogue of `folder` on the application, owned by it; gives
// the names of those that could not be loaded.
QStringList installQtTranslations(QCoreApplication& application,
                                  const QString& folder = qtTranslationsFolder());

}  // namespace vorn::platform
