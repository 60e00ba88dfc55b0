// The Windows branches of the system layer and of the application's token
// protection and diagnostic export, on the running (Wine) system.
#include <gtest/gtest.h>
#include <zip.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <map>
#include <set>
#include <string>
#include <variant>

#include "app/services/log/diagnostic_log_export.h"
#include "app/services/log/diagnostic_log_files.h"
#include "app/services/session/token_protector.h"
#include "platform/folders/standard_folders.h"
#include "platform/system/installer_file.h"
#include "platform/system/system_details.h"

namespace vorn {
namespace {

void writeFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

TEST(WindowsTokenProtection, SealsWithDataProtectionAndOpensAgain) {
  QTemporaryDir folder;
  auto protector = makeSystemTokenProtector(platform::StandardFolders::under(folder.path()));
  const QString token = QStringLiteral("eyJhbGciOi.令牌.sig");
  const QString stored = protector->protect(token);

  EXPECT_TRUE(stored.startsWith(QStringLiteral("protected:dpapi:"))) << stored.toStdString();
  EXPECT_FALSE(stored.contains(token));
  EXPECT_EQ(protector->unprotect(stored), token);
  // No key file: the protection belongs to the user's logon, not to a file.
  EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty());

  QByteArray sealed = QByteArray::fromBase64(stored.mid(16).toLatin1());
  sealed[sealed.size() / 2] = static_cast<char>(sealed[sealed.size() / 2] ^ 0x5A);
  EXPECT_EQ(protector->unprotect(QStringLiteral("protected:dpapi:") +
                                 QString::fromLatin1(sealed.toBase64())),
            std::nullopt);
  EXPECT_EQ(protector->unprotect(QStringLiteral("plain-token")), QStringLiteral("plain-token"));
}

TEST(WindowsStandardFolders, FollowTheUsersWindowsFolders) {
  const auto environment = QProcessEnvironment::systemEnvironment();
  const QString appData = QDir::cleanPath(
      QDir::fromNativeSeparators(environment.value(QStringLiteral("APPDATA"))));
  ASSERT_FALSE(appData.isEmpty());
  const auto folders = platform::StandardFolders::system();
  EXPECT_EQ(folders.roamingAppData, appData);
  if (environment.value(QStringLiteral("VORN_APP_SUPPORT_DIR")).isEmpty()) {
    EXPECT_EQ(folders.applicationSupport, appData + QStringLiteral("/Vorn/vorn_desktop"));
  }
  EXPECT_FALSE(folders.temporary.isEmpty());
  EXPECT_FALSE(folders.documents.isEmpty());
  EXPECT_FALSE(folders.downloads.isEmpty());
  EXPECT_FALSE(folders.temporary.contains(QLatin1Char('\\')));
}

TEST(WindowsSystemDetails, ReadsTheWindowsFactsInTheRecordsOrder) {
  const auto details = platform::currentSystemDetails();
  const auto list = details->read();
  ASSERT_TRUE(list.has_value());
  ASSERT_FALSE(list->empty());
  EXPECT_EQ(list->front().first, "device_model");
  std::set<std::string> names;
  for (const auto& [name, value] : *list) names.insert(name);
  for (const char* name : {"computer_name", "windows_major_version", "windows_build_number"}) {
    EXPECT_TRUE(names.count(name)) << name;
  }
  for (const auto& [name, value] : *list) {
    if (name == "windows_major_version") {
      ASSERT_TRUE(std::holds_alternative<std::int64_t>(value));
      EXPECT_GE(std::get<std::int64_t>(value), 6);
    }
  }
  EXPECT_FALSE(details->basicDeviceModel().isEmpty());
}

TEST(WindowsInstallerFile, HoldsTheFileOpenAgainstChangesWhileChecking) {
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("setup.exe"));
  writeFile(path, "MZ unsigned installer");
  ASSERT_TRUE(platform::InstallerFile::isSupported());
  {
    platform::InstallerFile installer(path);
    ASSERT_TRUE(installer.isOpen());
    EXPECT_EQ(installer.size(), 21);
    EXPECT_EQ(installer.head(2), QByteArray("MZ"));
    // Nobody swaps the file between the check and the start.
    QFile writer(path);
    EXPECT_FALSE(writer.open(QIODevice::WriteOnly | QIODevice::Append));
    EXPECT_FALSE(QFile::remove(path));
    EXPECT_FALSE(installer.hasValidSignature(QStringLiteral("Vorn Test Publisher")));
  }
  EXPECT_TRUE(QFile::remove(path));
  EXPECT_FALSE(platform::InstallerFile(path).isOpen());
  EXPECT_FALSE(platform::InstallerFile::systemProgramPath(QStringLiteral("cmd.exe")).isEmpty());
}

TEST(WindowsLogExport, PacksLogsAndCrashDumpsIntoAZipThatReadsBack) {
  QTemporaryDir folder;
  const QString logs = folder.filePath(QStringLiteral("logs"));
  const QString crashes = folder.filePath(QStringLiteral("crashes"));
  const QString log = diagnosticLogFilePath(logs, QStringLiteral("2026-12-15"));
  writeFile(log, "第一行\r\nsecond line\r\n");
  writeFile(crashes + QStringLiteral("/vorn_desktop_1.DMP"), QByteArray(4096, 'd'));
  writeFile(crashes + QStringLiteral("/notes.txt"), "not a dump");

  const auto files = collectDiagnosticFiles(logs, crashes);
  ASSERT_EQ(files.size(), 2u);
  const QString work = folder.filePath(QStringLiteral("work"));
  const QString archive = folder.filePath(QStringLiteral("导出/diagnostics.zip"));
  QDir().mkpath(QFileInfo(archive).absolutePath());
  const auto staged = stageDiagnosticFiles(files, work);
  const std::int64_t size = packDiagnosticArchive(staged, work, archive);
  EXPECT_EQ(size, QFileInfo(archive).size());
  EXPECT_FALSE(QFileInfo::exists(work));

  int error = 0;
  zip_t* zip = zip_open(QDir::toNativeSeparators(archive).toUtf8().constData(), ZIP_RDONLY, &error);
  ASSERT_NE(zip, nullptr) << "libzip error " << error;
  std::map<std::string, QByteArray> entries;
  for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
    zip_stat_t stat;
    ASSERT_EQ(zip_stat_index(zip, i, 0, &stat), 0);
    QByteArray bytes(static_cast<qsizetype>(stat.size), '\0');
    zip_file_t* entry = zip_fopen_index(zip, i, 0);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(zip_fread(entry, bytes.data(), stat.size), static_cast<zip_int64_t>(stat.size));
    zip_fclose(entry);
    entries[stat.name] = bytes;
  }
  zip_close(zip);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[QFileInfo(log).fileName().toStdString()], QByteArray("第一行\r\nsecond line\r\n"));
  EXPECT_EQ(entries["crashes/vorn_desktop_1.DMP"], QByteArray(4096, 'd'));
}

}  // namespace
}  // namespace vorn
