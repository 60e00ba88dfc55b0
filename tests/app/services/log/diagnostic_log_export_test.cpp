#include <gtest/gtest.h>
#include <zip.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <map>

#include "app/services/log/diagnostic_log_service.h"
#include "app/services/log/diagnostic_log_test_support.h"
#include "app/services/log/local_time.h"
#include "platform/core/errors.h"
#include "platform/folders/crash_dump_folder.h"
#include "support/task_outcome.h"

namespace vorn {
namespace {

using testing::fileBytes;
using testing::fileLines;
using testing::localTime;
using testing::waitForOutcome;

using Entries = std::map<std::string, QByteArray>;

// Every entry of a zip archive with its content.
Entries readZip(const QString& path) {
  Entries entries;
  int error = 0;
  zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
  if (!archive) {
    ADD_FAILURE() << "not a zip archive: " << path.toStdString();
    return entries;
  }
  for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
    zip_stat_t stat;
    zip_stat_index(archive, i, 0, &stat);
    QByteArray content(static_cast<qsizetype>(stat.size), '\0');
    zip_file_t* file = zip_fopen_index(archive, i, 0);
    EXPECT_EQ(zip_fread(file, content.data(), stat.size), static_cast<zip_int64_t>(stat.size));
    zip_fclose(file);
    entries[stat.name] = content;
  }
  zip_discard(archive);
  return entries;
}

void writeFile(const QString& path, const QByteArray& content) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(content);
}

class DiagnosticLogExportTest : public ::testing::Test {
 protected:
  QString todaysLog() const { return folders_.applicationSupport + "/logs/zelk-2024-05-02.log"; }
  QString chosen() const { return folders_.documents + "/diagnostics.zip"; }

  // A dialog that records what it was asked and answers with `answer`.
  SaveFileChooser chooser(std::optional<QString> answer) {
    return [this, answer](SaveFileRequest request) -> QCoro::Task<std::optional<QString>> {
      requests_.push_back(std::move(request));
      co_return answer;
    };
  }

  void initialise() {
    ASSERT_FALSE(waitForOutcome(log_.init()).error);
    ASSERT_FALSE(waitForOutcome(log_.info("playing", {{"videoId", "v1"}})).error);
  }

  QStringList leftoversIn(const QString& folder) const {
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
  }

  QTemporaryDir root_;
  platform::StandardFolders folders_ = platform::StandardFolders::under(root_.path());
  DiagnosticLogService log_{folders_, [] { return localTime(2024, 5, 2, 10, 0, 0); }};
  std::vector<SaveFileRequest> requests_;
};

TEST_F(DiagnosticLogExportTest, PacksTheLogsAndTheCrashDumpsIntoTheChosenFile) {
  initialise();
  const QString crashes = platform::crashDumpFolder(folders_);
  EXPECT_EQ(crashes, folders_.roamingAppData + "/Vorn/logs/crashes");
  writeFile(crashes + "/crash-1714600000000.dmp", "dump one");
  writeFile(crashes + "/CRASH-2.DMP", "dump two");
  writeFile(crashes + "/notes.txt", "not a dump");
  writeFile(crashes + "/old.dmp/inner.dmp", "in a folder");
  QFile::link(crashes + "/crash-1714600000000.dmp", crashes + "/link.dmp");
  writeFile(chosen(), "an older export");
  const QByteArray logBeforeExport = fileBytes(todaysLog());

  const auto outcome = waitForOutcome(log_.exportLogs(chooser(chosen())));

  ASSERT_FALSE(outcome.error) << platform::errorText(outcome.error).toStdString();
  EXPECT_EQ(*outcome.value, std::optional<QString>(chosen()));
  ASSERT_EQ(requests_.size(), 1u);
  EXPECT_EQ(requests_[0].title, QStringLiteral("导出诊断日志和崩溃文件"));
  EXPECT_EQ(requests_[0].proposedName, QStringLiteral("zelk-diagnostics-2024-05-02.zip"));
  EXPECT_EQ(requests_[0].extensions, QStringList{"zip"});

  EXPECT_EQ(readZip(chosen()), (Entries{{"zelk-2024-05-02.log", logBeforeExport},
                                        {"crashes/CRASH-2.DMP", "dump two"},
                                        {"crashes/crash-1714600000000.dmp", "dump one"}}));
  EXPECT_EQ(fileLines(todaysLog()).last(),
            QString("2024-05-02T10:00:00.000 [INFO] 诊断文件已导出 | {\"size\":%1,\"fileCount\":3,"
                    "\"destination\":\"%2\"}")
                .arg(QFileInfo(chosen()).size())
                .arg(chosen()));
  EXPECT_EQ(leftoversIn(folders_.temporary), QStringList());
  EXPECT_EQ(leftoversIn(folders_.documents), QStringList{"diagnostics.zip"});
}

TEST_F(DiagnosticLogExportTest, InitialisesFirstAndPacksTheLogsAloneWithoutACrashFolder) {
  folders_.roamingAppData.clear();  // no roaming folder known
  DiagnosticLogService log(folders_, [] { return localTime(2024, 5, 2, 10, 0, 0); });

  const auto outcome = waitForOutcome(log.exportLogs(chooser(chosen())));

  ASSERT_FALSE(outcome.error) << platform::errorText(outcome.error).toStdString();
  EXPECT_TRUE(log.isInitialized());
  const Entries entries = readZip(chosen());
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(fileLines(todaysLog()).size(), 4);  // three start-up lines, then the export's
  EXPECT_TRUE(entries.at("zelk-2024-05-02.log").contains("应用启动"));
}

// The dialog opens in the downloads folder, in the documents folder when
// there is none, and never in the program's working folder.
TEST_F(DiagnosticLogExportTest, TheDialogOpensInTheDownloadsOrTheDocumentsFolder) {
  struct Case {
    const char* name;
    std::function<void(platform::StandardFolders&)> change;
    std::function<QString(const platform::StandardFolders&)> folder;
  };
  const auto downloads = [](const platform::StandardFolders& folders) { return folders.downloads; };
  const auto documents = [](const platform::StandardFolders& folders) { return folders.documents; };
  const Case cases[] = {
      {"both", [](platform::StandardFolders&) {}, downloads},
      {"no downloads folder known", [](platform::StandardFolders& folders) { folders.downloads.clear(); },
       documents},
      {"the downloads folder missing",
       [](platform::StandardFolders& folders) { QDir(folders.downloads).removeRecursively(); }, documents},
      {"neither",
       [](platform::StandardFolders& folders) {
         folders.downloads.clear();
         QDir(folders.documents).removeRecursively();
       },
       [](const platform::StandardFolders&) { return QDir::homePath(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir root;
    platform::StandardFolders folders = platform::StandardFolders::under(root.path());
    c.change(folders);
    DiagnosticLogService log(folders, [] { return localTime(2024, 5, 2, 10, 0, 0); });
    requests_.clear();

    const auto outcome = waitForOutcome(log.exportLogs(chooser(std::nullopt)));

    ASSERT_FALSE(outcome.error) << platform::errorText(outcome.error).toStdString();
    ASSERT_EQ(requests_.size(), 1u);
    EXPECT_EQ(requests_[0].folder, c.folder(folders));
    EXPECT_EQ(requests_[0].proposedName, QStringLiteral("zelk-diagnostics-2024-05-02.zip"));
  }
}

TEST_F(DiagnosticLogExportTest, CancellingTouchesNothing) {
  initialise();
  writeFile(chosen(), "an older export");
  const QByteArray logBefore = fileBytes(todaysLog());

  const auto outcome = waitForOutcome(log_.exportLogs(chooser(std::nullopt)));

  ASSERT_FALSE(outcome.error);
  EXPECT_EQ(*outcome.value, std::nullopt);
  EXPECT_EQ(fileBytes(chosen()), "an older export");
  EXPECT_EQ(fileBytes(todaysLog()), logBefore);
  EXPECT_EQ(leftoversIn(folders_.temporary), QStringList());
}

TEST_F(DiagnosticLogExportTest, AFailedExportLeavesTheChosenFileAsItWas) {
  initialise();
  writeFile(chosen(), "an older export");
  // The working folder cannot be made: the temporary folder is a file.
  ASSERT_TRUE(QDir(folders_.temporary).removeRecursively());
  writeFile(folders_.temporary, "in the way");
  const QByteArray logBefore = fileBytes(todaysLog());

  const auto outcome = waitForOutcome(log_.exportLogs(chooser(chosen())));

  ASSERT_TRUE(outcome.error);
  EXPECT_THROW(std::rethrow_exception(outcome.error), platform::Error);
  EXPECT_EQ(fileBytes(chosen()), "an older export");
  EXPECT_EQ(leftoversIn(folders_.documents), QStringList{"diagnostics.zip"});
  EXPECT_EQ(fileBytes(todaysLog()), logBefore);
}

TEST_F(DiagnosticLogExportTest, AnArchiveThatCannotBePutInPlaceLeavesNoPartialFileBehind) {
  initialise();
  // A folder stands at the chosen path: the finished archive cannot replace it.
  const QString folderInTheWay = folders_.documents + "/folder.zip";
  writeFile(folderInTheWay + "/kept.txt", "kept");

  const auto outcome = waitForOutcome(log_.exportLogs(chooser(folderInTheWay)));

  ASSERT_TRUE(outcome.error);
  EXPECT_EQ(leftoversIn(folders_.documents), QStringList{"folder.zip"});
  EXPECT_EQ(fileBytes(folderInTheWay + "/kept.txt"), "kept");
  EXPECT_EQ(leftoversIn(folders_.temporary), QStringList());
}

TEST_F(DiagnosticLogExportTest, FailsWithTheFailureOfTheLineQueuedBeforeIt) {
  initialise();
  // The day's file is a folder, so the next line cannot be written.
  ASSERT_TRUE(QFile::remove(todaysLog()));
  ASSERT_TRUE(QDir().mkpath(todaysLog()));
  auto lost = log_.warning("lost");

  const auto outcome = waitForOutcome(log_.exportLogs(chooser(chosen())));

  ASSERT_TRUE(outcome.error);
  EXPECT_TRUE(platform::errorText(outcome.error).contains("zelk-2024-05-02.log"));
  EXPECT_TRUE(requests_.empty());
  EXPECT_FALSE(QFileInfo::exists(chosen()));
  EXPECT_TRUE(waitForOutcome(std::move(lost)).error);
}

}  // namespace
}  // namespace vorn
