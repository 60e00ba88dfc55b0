// The Linux details of the feedback device record, read from fixture folders,
// and the Windows rules that need no Windows.
#include "platform/system/system_details.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "platform/system/windows_system_details.h"

namespace vorn::platform {
namespace {

class LinuxSystemDetailsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(root.isValid());
    write("etc/os-release",
          "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nID=debian\n");
    write("proc/sys/kernel/hostname", "studio\n");
    write("proc/sys/kernel/osrelease", "6.1.0-18-amd64\n");
    write("proc/cpuinfo", "processor\t: 0\nmodel name\t: X\n\nprocessor\t: 1\nmodel name\t: X\n");
    write("proc/meminfo", "MemTotal:       16318412 kB\nMemFree:        1000 kB\n");
    write("sys/class/dmi/id/product_name", "ThinkStation P3\n");
  }

  void write(const QString& path, const QByteArray& content) {
    const QString full = QDir(root.path()).filePath(path);
    QDir().mkpath(QFileInfo(full).path());
    QFile file(full);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
  }
  void remove(const QString& path) { QFile::remove(QDir(root.path()).filePath(path)); }

  std::optional<SystemDetailList> read() const {
    return LinuxSystemDetails(root.path(), [](const QString& host) {
             return host + QStringLiteral(".example.lan");
           }).read();
  }

  QTemporaryDir root;
};

TEST_F(LinuxSystemDetailsTest, ReadsEveryFactInTheRecordOrder) {
  const auto details = read();
  ASSERT_TRUE(details.has_value());
  const SystemDetailList expected = {
      {"device_model", std::string("ThinkStation P3")},
      {"computer_name", std::string("studio.example.lan")},
      {"cpu_cores", std::int64_t{2}},
      {"memory_mb", std::int64_t{15935}},
      {"linux_distribution", std::string("Debian GNU/Linux 12 (bookworm)")},
      {"linux_kernel", std::string("6.1.0-18-amd64")},
  };
  EXPECT_EQ(*details, expected);
  EXPECT_EQ(LinuxSystemDetails().basicDeviceModel(), QStringLiteral("Linux PC"));
}

TEST_F(LinuxSystemDetailsTest, WithoutAProductNameTheModelIsTheSystemName) {
  remove("sys/class/dmi/id/product_name");
  remove("etc/os-release");
  write("usr/lib/os-release", "NAME='Fedora Linux'\n");
  const auto details = read();
  ASSERT_TRUE(details.has_value());
  EXPECT_EQ(std::get<std::string>((*details)[0].second), "Fedora Linux");
  EXPECT_EQ(std::get<std::string>((*details)[4].second), "Fedora Linux");
}

TEST_F(LinuxSystemDetailsTest, AnyMissingFactGivesNothing) {
  for (const char* path : {"proc/meminfo", "proc/cpuinfo", "proc/sys/kernel/hostname",
                           "proc/sys/kernel/osrelease", "etc/os-release"}) {
    SetUp();
    remove(QString::fromLatin1(path));
    EXPECT_FALSE(read().has_value()) << path;
  }
  SetUp();
  write("proc/meminfo", "MemFree: 10 kB\n");
  EXPECT_FALSE(read().has_value()) << "meminfo without MemTotal";
}

TEST(WindowsDeviceModelRuleTest, ElevenFromBuild22000) {
  EXPECT_EQ(windowsDeviceModel("Windows 10 Pro", 21999), "Windows 10 Pro");
  EXPECT_EQ(windowsDeviceModel("Windows 10 Pro", 22000), "Windows 11 Pro");
  EXPECT_EQ(windowsInstallDateText(1700000000), "2023-11-14T22:13:20.000Z");
}

}  // namespace
}  // namespace vorn::platform
