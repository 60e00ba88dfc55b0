#include "app/services/log/diagnostic_log_files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>

#include "platform/core/errors.h"

namespace vorn {
namespace {

constexpr qint64 kMiB = 1024 * 1024;

// A sparse file of the given size.
void makeFile(const QString& path, qint64 size) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  ASSERT_TRUE(file.resize(size));
}

QStringList namesIn(const QString& folder) {
  QStringList names = QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
  names.sort();
  return names;
}

TEST(DiagnosticLogFilesTest, RecognisesLogFileNamesExactly) {
  const std::pair<const char*, bool> cases[] = {
      {"zelk-2024-05-02.log", true},    {"zelk-2024-05-02.log.1", true},
      {"zelk-2024-05-02.log.12", true}, {"Zelk-2024-05-02.log", false},
      {"zelk-2024-5-02.log", false},    {"zelk-2024-05-02.log.", false},
      {"zelk-2024-05-02.LOG", false},   {"zelk-2024-05-02.log.1.gz", false},
      {"zelk-logs.lock", false},        {"old-zelk-2024-05-02.log", false},
  };
  for (const auto& [name, expected] : cases) {
    EXPECT_EQ(isDiagnosticLogFileName(QString::fromUtf8(name)), expected) << name;
  }
}

TEST(DiagnosticLogFilesTest, KeysSortNewestDayFirstAndTheCurrentFileBeforeItsEarlierPart) {
  QStringList names = {"zelk-2024-05-01.log", "zelk-2024-05-02.log.1", "zelk-2024-04-30.log.2",
                       "zelk-2024-05-02.log", "zelk-2024-04-30.log.1"};
  std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
    return diagnosticLogSortKey(a) > diagnosticLogSortKey(b);
  });
  EXPECT_EQ(names,
            (QStringList{"zelk-2024-05-02.log", "zelk-2024-05-02.log.1", "zelk-2024-05-01.log",
                         "zelk-2024-04-30.log.1", "zelk-2024-04-30.log.2"}));
  EXPECT_EQ(diagnosticLogSortKey("zelk-2024-05-02.log.1"), QStringLiteral("2024-05-02-999998"));
}

TEST(DiagnosticLogFilesTest, PruningKeepsTheSevenNewestFiles) {
  QTemporaryDir root;
  const QString folder = root.path();
  for (const char* day : {"2024-05-01", "2024-05-02", "2024-05-03", "2024-05-04", "2024-05-05"}) {
    makeFile(folder + "/zelk-" + day + ".log", kMiB);
    makeFile(folder + "/zelk-" + day + ".log.1", kMiB);
  }
  makeFile(folder + "/zelk-logs.lock", 0);
  makeFile(folder + "/notes.txt", kMiB);

  pruneDiagnosticLogFiles(folder);

  EXPECT_EQ(namesIn(folder),
            (QStringList{"notes.txt", "zelk-2024-05-02.log", "zelk-2024-05-03.log",
                         "zelk-2024-05-03.log.1", "zelk-2024-05-04.log", "zelk-2024-05-04.log.1",
                         "zelk-2024-05-05.log", "zelk-2024-05-05.log.1", "zelk-logs.lock"}));
}

TEST(DiagnosticLogFilesTest, PruningKeepsTheNewestFilesWithin20MiB) {
  QTemporaryDir root;
  const QString folder = root.path();
  makeFile(folder + "/zelk-2024-05-03.log", 8 * kMiB);
  makeFile(folder + "/zelk-2024-05-02.log", 8 * kMiB);
  makeFile(folder + "/zelk-2024-05-01.log", 8 * kMiB);
  // Small but older than the first file over the limit: deleted too.
  makeFile(folder + "/zelk-2024-04-30.log", 10);

  pruneDiagnosticLogFiles(folder);

  EXPECT_EQ(namesIn(folder), (QStringList{"zelk-2024-05-02.log", "zelk-2024-05-03.log"}));
}

TEST(DiagnosticLogFilesTest, ListingTakesOnlyPlainLogFilesDirectlyInTheFolder) {
  QTemporaryDir root;
  const QString folder = root.path();
  makeFile(folder + "/zelk-2024-05-02.log", 1);
  QDir(folder).mkpath("zelk-2024-05-01.log");  // a folder with a log file's name
  QDir(folder).mkpath("sub");
  makeFile(folder + "/sub/zelk-2024-04-01.log", 1);
  QFile::link(folder + "/zelk-2024-05-02.log", folder + "/zelk-2024-04-30.log");

  EXPECT_EQ(listDiagnosticLogFiles(folder), QStringList{folder + "/zelk-2024-05-02.log"});
  pruneDiagnosticLogFiles(folder);
  EXPECT_TRUE(QFileInfo(folder + "/zelk-2024-05-01.log").isDir());
  EXPECT_THROW(listDiagnosticLogFiles(folder + "/missing"), platform::Error);
}

}  // namespace
}  // namespace vorn
