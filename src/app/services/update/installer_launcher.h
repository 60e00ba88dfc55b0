#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>
#include <memory>

#include "app/services/update/update_download_settings.h"

namespace vorn {

// Starts a downloaded update package. Implementations are stateless and may run on a worker.
class InstallerLauncher {
 public:
  virtual ~InstallerLauncher() = default;
  // Returns once the installer process has been started; fails otherwise (nothing started).
  virtual void launch(const QString& path) const = 0;
};

// A package held open so that nobody can change or delete it until it is released.
class HeldPackage {
 public:
  virtual ~HeldPackage() = default;
  virtual qint64 size() const = 0;
  // The first `count` bytes (fewer for a shorter file).
  virtual QByteArray head(qint64 count) const = 0;
  // Whether the held file carries a valid code signature made by `publisher`.
  virtual bool hasValidSignature(const QString& publisher) const = 0;
};

// Holds the package, checks it again (kind against its name, then its signature by the
// publisher) and only then
// starts it: an ".msi" through the system's msiexec, an ".exe" itself. The hold ends after the
// start call returned or failed.
class CheckedInstallerLauncher : public InstallerLauncher {
 public:
  struct System {
    // Opens and holds the file; fails with StateError "无法锁定安装包，已拒绝安装".
    std::function<std::unique_ptr<HeldPackage>(const QString& path)> hold;
    // Starts a detached process; fails when it could not be started.
    std::function<void(const QString& program, const QStringList& arguments)> start;
    QString msiexecPath;
    // The only signer whose packages start (BuildSettings::installerPublisher()).
    QString publisher;
  };

  CheckedInstallerLauncher(System system, UpdateDownloadSettings limits);
  void launch(const QString& path) const override;

 private:
  System system_;
  UpdateDownloadSettings limits_;
};

// Refuses every package: this system cannot install updates by itself. The file stays.
class UnsupportedInstallerLauncher : public InstallerLauncher {
 public:
  void launch(const QString& path) const override;
};

// The launcher of the system the program runs on.
std::shared_ptr<const InstallerLauncher> makeSystemInstallerLauncher(
    UpdateDownloadSettings limits = {});

}  // namespace vorn
