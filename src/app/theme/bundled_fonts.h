#pragma once

#include <qcoro/qcorotask.h>

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>
#include <set>

#include "app/services/preferences/desktop_font_settings.h"

namespace vorn {

// The faces the program ships in data/fonts for the font family choices, and
// the names those choices draw with ("PingFang", "SFPro", ...) mapped onto
// them as font substitutions. Nothing is read at start: a choice's faces are
// registered on a worker when a window or the font settings first need them,
// and familyReady follows on this thread. Until then a text style naming the
// family draws the default font (fontFamiliesToDraw), so no font engine of
// the toolkit's cache is made for a name that does not resolve yet.
// Fonts belong to the process: both windows share the one instance.
class BundledFonts : public QObject {
  Q_OBJECT

 public:
  explicit BundledFonts(QString folder, QObject* parent = nullptr);

  // The process's set, over defaultFolder().
  static BundledFonts& instance();
  // data/fonts: "fonts" beside the application library.
  static QString defaultFolder();

  // Whether the family's faces are registered (always for `system`); never
  // when one of its files could not be loaded: it then draws the default font.
  bool isReady(DesktopFontFamily family) const;
  // Registers the faces of the family (and of its fallback) on a worker,
  // once; familyReady(family) follows, also when a file could not be loaded.
  void request(DesktopFontFamily family);

  // Whether a family name draws with its shipped faces: false for the name
  // of a choice whose faces are not registered yet, true for any other name.
  bool isReadyName(const QString& familyName) const;

  // The style name of the one face shipped for the family name when no
  // heavier weight of it ships ("Regular"), else empty. A font asking for
  // that style draws the shipped face at every weight, emboldened by the
  // font engine for bold ones, rather than a face of the same family name
  // installed on the machine, whose own bold may be barely heavier.
  static QString soleStyleNameOf(const QString& familyName);

 signals:
  void familyReady(DesktopFontFamily family);

 private:
  QCoro::Task<void> registerQueued();
  void announceReadyFamilies();

  QString folder_;
  QSet<QString> doneFiles_;     // registered, or tried and unreadable
  QSet<QString> failedFiles_;   // tried and unreadable
  QSet<QString> askedFiles_;    // queued, being registered or done
  QSet<QString> queuedFiles_;   // asked for, not started yet
  std::set<DesktopFontFamily> announced_;
  std::set<DesktopFontFamily> requested_;
  bool registering_ = false;
};

}  // namespace vorn
