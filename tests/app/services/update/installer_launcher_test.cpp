#include "app/services/update/installer_launcher.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/core/errors.h"
#include "support/update_routes.h"

namespace vorn {
namespace {

using testing::UpdateRoutes;

// A hold over a plain file whose signature, when it verifies, is `signer`'s.
class FakeHeldPackage : public HeldPackage {
 public:
  FakeHeldPackage(const QString& path, bool signatureValid, QString signer)
      : file_(path), valid_(signatureValid), signer_(std::move(signer)) {
    if (!file_.open(QIODevice::ReadOnly)) throw platform::StateError("无法锁定安装包，已拒绝安装");
  }
  qint64 size() const override { return file_.size(); }
  QByteArray head(qint64 count) const override {
    QFile copy(file_.fileName());
    copy.open(QIODevice::ReadOnly);
    return copy.read(count);
  }
  bool hasValidSignature(const QString& publisher) const override {
    return valid_ && signer_ == publisher;
  }

 private:
  QFile file_;
  bool valid_;
  QString signer_;
};

const QString kPublisher = QStringLiteral("Vorn Test Publisher");

struct Started {
  QString program;
  QStringList arguments;
};

QString writtenFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
  return path;
}

std::string failureOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const std::exception& error) {
    return error.what();
  }
  return {};
}

TEST(InstallerLauncherTest, ChecksKindThenSignatureBeforeStarting) {
  QTemporaryDir folder;
  const QByteArray exe = UpdateRoutes::blob("MZ", 100 * 1024, 1);
  const QByteArray msi = UpdateRoutes::blob(QByteArray::fromHex("D0CF11E0A1B11AE1"), 100 * 1024, 2);
  const QString goodExe = writtenFile(folder.filePath("vorn-update.exe"), exe);
  const QString goodMsi = writtenFile(folder.filePath("vorn-update.msi"), msi);
  const QString msiAsExe = writtenFile(folder.filePath("renamed.exe"), msi);
  const QString shortExe = writtenFile(folder.filePath("short.exe"), exe.left(65535));

  struct Case {
    const char* name;
    QString path;
    bool signatureValid;
    std::string failure;
    Started started;
    QString signer = kPublisher;
  };
  const QString msiexec = QStringLiteral("/system/msiexec.exe");
  const Case cases[] = {
      {"msi named exe", msiAsExe, true, "安装包格式与文件内容不匹配", {}},
      {"short file", shortExe, true, "安装包文件不完整", {}},
      {"bad signature", goodExe, false, "安装包签名无效，已拒绝安装", {}},
      {"signed by another publisher", goodExe, true, "安装包签名无效，已拒绝安装", {},
       QStringLiteral("Other Trusted Publisher")},
      {"missing file", folder.filePath("gone.exe"), true, "无法锁定安装包，已拒绝安装", {}},
      {"good msi", goodMsi, true, "", {msiexec, {"/i", QDir::toNativeSeparators(goodMsi)}}},
      {"good exe", goodExe, true, "", {QDir::toNativeSeparators(goodExe), {}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QList<Started> started;
    CheckedInstallerLauncher::System system;
    system.hold = [&](const QString& path) -> std::unique_ptr<HeldPackage> {
      return std::make_unique<FakeHeldPackage>(path, c.signatureValid, c.signer);
    };
    system.start = [&](const QString& program, const QStringList& arguments) {
      started.append({program, arguments});
    };
    system.msiexecPath = msiexec;
    system.publisher = kPublisher;
    const CheckedInstallerLauncher launcher(system, {});
    EXPECT_EQ(failureOf([&] { launcher.launch(c.path); }), c.failure);
    if (c.failure.empty()) {
      ASSERT_EQ(started.size(), 1);
      EXPECT_EQ(started.first().program, c.started.program);
      EXPECT_EQ(started.first().arguments, c.started.arguments);
    } else {
      EXPECT_TRUE(started.isEmpty());
    }
  }
}

#if !defined(Q_OS_WIN)
TEST(InstallerLauncherTest, ThisSystemRefusesAndKeepsTheFile) {
  QTemporaryDir folder;
  const QString path =
      writtenFile(folder.filePath("vorn-update.exe"), UpdateRoutes::blob("MZ", 100 * 1024, 1));
  EXPECT_EQ(failureOf([&] { makeSystemInstallerLauncher()->launch(path); }),
            "当前系统不支持自动安装更新");
  EXPECT_TRUE(QFile::exists(path));
}
#endif

}  // namespace
}  // namespace vorn
