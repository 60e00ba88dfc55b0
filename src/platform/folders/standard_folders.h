#pragma once

#include <QString>

namespace vorn::platform {

// The standard folders the application reads and writes. Services receive a
// StandardFolders value when they are built, so tests can point them at a
// temporary root.
struct StandardFolders {
  QString applicationSupport;  // preferences, locks, logs, per-video settings
  QString temporary;
  QString documents;
  QString downloads;
  QString roamingAppData;  // %APPDATA% on Windows, the XDG data home on Linux

  // The folders of the running user. VORN_APP_SUPPORT_DIR, when set, replaces
  // the application-support folder (used to run several copies side by side).
  static StandardFolders system();

  // Every folder below one root; for tests.
  static StandardFolders under(const QString& root);
};

}  // namespace vorn::platform
