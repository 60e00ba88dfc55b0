#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace vorn::platform {

// An installer file held open with read sharing only, so that no other process can change or
// delete it while it is checked and started (Windows). Elsewhere nothing is supported and the
// file is never opened.
class InstallerFile {
 public:
  // Whether this system can hold, check and start installers.
  static bool isSupported();

  explicit InstallerFile(const QString& path);
  ~InstallerFile();
  InstallerFile(const InstallerFile&) = delete;
  InstallerFile& operator=(const InstallerFile&) = delete;

  bool isOpen() const;
  qint64 size() const;
  // The first `count` bytes of the held file.
  QByteArray head(qint64 count) const;
  // Whether the held file's Authenticode signature verifies up to a trusted root with no
  // certificate of its chain revoked, and was made by `publisher` (the signer's subject's
  // common name).
  bool hasValidSignature(const QString& publisher) const;

  // The path of a program in the system folder (never found through the search path).
  static QString systemProgramPath(const QString& name);
  // Starts `program` (an absolute path) detached; fails with Error when it cannot be started.
  static void startDetached(const QString& program, const QStringList& arguments);

 private:
  QString path_;
  quintptr handle_ = 0;
};

}  // namespace vorn::platform
