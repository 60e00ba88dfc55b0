#include "app/services/update/installer_launcher.h"

#include <QDir>

#include "app/config/build_settings.h"
#include "app/services/update/update_package.h"
#include "platform/core/errors.h"
#include "platform/system/installer_file.h"

namespace vorn {

CheckedInstallerLauncher::CheckedInstallerLauncher(System system, UpdateDownloadSettings limits)
    : system_(std::move(system)), limits_(limits) {}

void CheckedInstallerLauncher::launch(const QString& path) const {
  const QString extension = update_package::extensionOfName(path);
  const std::unique_ptr<HeldPackage> held = system_.hold(path);
  const QString kind = update_package::validate(held->size(), held->head(8), limits_);
  if (kind != extension) throw platform::StateError("安装包格式与文件内容不匹配");
  if (!held->hasValidSignature(system_.publisher)) throw platform::StateError("安装包签名无效，已拒绝安装");
  const QString nativePath = QDir::toNativeSeparators(path);
  if (kind == update_package::kMsi) {
    system_.start(system_.msiexecPath, {QStringLiteral("/i"), nativePath});
  } else {
    system_.start(nativePath, {});
  }
}

void UnsupportedInstallerLauncher::launch(const QString&) const {
  throw platform::StateError("当前系统不支持自动安装更新");
}

namespace {

class SystemHeldPackage : public HeldPackage {
 public:
  explicit SystemHeldPackage(const QString& path) : file_(path) {
    if (!file_.isOpen()) throw platform::StateError("无法锁定安装包，已拒绝安装");
  }
  qint64 size() const override { return file_.size(); }
  QByteArray head(qint64 count) const override { return file_.head(count); }
  bool hasValidSignature(const QString& publisher) const override {
    return file_.hasValidSignature(publisher);
  }

 private:
  platform::InstallerFile file_;
};

}  // namespace

std::shared_ptr<const InstallerLauncher> makeSystemInstallerLauncher(UpdateDownloadSettings limits) {
  if (!platform::InstallerFile::isSupported()) {
    return std::make_shared<UnsupportedInstallerLauncher>();
  }
  CheckedInstallerLauncher::System system;
  system.hold = [](const QString& path) -> std::unique_ptr<HeldPackage> {
    return std::make_unique<SystemHeldPackage>(path);
  };
  system.start = [](const QString& program, const QStringList& arguments) {
    platform::InstallerFile::startDetached(program, arguments);
  };
  system.msiexecPath = platform::InstallerFile::systemProgramPath(QStringLiteral("msiexec.exe"));
  system.publisher = BuildSettings::installerPublisher();
  return std::make_shared<CheckedInstallerLauncher>(std::move(system), limits);
}

}  // namespace vorn
