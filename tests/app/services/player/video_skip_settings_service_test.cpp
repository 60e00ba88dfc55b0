#include "app/services/player/video_skip_settings_service.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>

#include "app/services/player/player_debug.h"
#include "app/services/session/session_test_support.h"

namespace vorn {
namespace {

using testing::expectValue;
using testing::storePreference;
using testing::waitForOutcome;

// Debug lines of the player's category while it lives.
class PlayerDebugLines {
 public:
  PlayerDebugLines() {
    current_ = this;
    wasEnabled_ = lcPlayer().isDebugEnabled();
    const_cast<QLoggingCategory&>(lcPlayer()).setEnabled(QtDebugMsg, true);
    previous_ = qInstallMessageHandler(&PlayerDebugLines::record);
  }
  ~PlayerDebugLines() {
    qInstallMessageHandler(previous_);
    const_cast<QLoggingCategory&>(lcPlayer()).setEnabled(QtDebugMsg, wasEnabled_);
    current_ = nullptr;
  }
  QStringList lines;

 private:
  static void record(QtMsgType, const QMessageLogContext&, const QString& message) {
    if (current_) current_->lines << message;
  }
  static inline PlayerDebugLines* current_ = nullptr;
  QtMessageHandler previous_ = nullptr;
  bool wasEnabled_ = false;
};

class VideoSkipSettingsServiceTest : public ::testing::Test {
 protected:
  VideoSkipSettingsServiceTest() {
    waitForOutcome(log.init());
    preferences = std::make_unique<DesktopPreferences>(folder.storePath(), log);
    service = std::make_unique<VideoSkipSettingsService>(*preferences, folder.path());
  }

  QString fileOf(const QString& id) const { return *service->_fileFor(id); }
  void writeFile(const QString& id, const QByteArray& content) {
    QDir().mkpath(folder.path());
    QFile file(fileOf(id));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
  }
  QByteArray fileContent(const QString& id) const {
    QFile file(fileOf(id));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  QStringList leftovers() const {
    return QDir(folder.path()).entryList({QStringLiteral("video_skip_*")}, QDir::Files);
  }

  testing::SupportFolder folder;
  DiagnosticLogService log{folder.folders()};
  std::unique_ptr<DesktopPreferences> preferences;
  std::unique_ptr<VideoSkipSettingsService> service;
};

TEST_F(VideoSkipSettingsServiceTest, IdsDifferingInBlanksShareOneCompactFile) {
  const auto file = service->_fileFor(QStringLiteral("  1004 "));
  ASSERT_TRUE(file);
  EXPECT_EQ(*file, service->_fileFor(QStringLiteral("1004")));
  EXPECT_TRUE(QFileInfo(*file).fileName().contains(QRegularExpression("^video_skip_[0-9a-f]{64}\\.json$")));
  EXPECT_FALSE(service->_fileFor(QStringLiteral("   ")));
  EXPECT_FALSE(service->_fileFor(std::nullopt));

  const VideoSkipSettings settings{45, 90, true, false};
  expectValue(service->save(QStringLiteral(" 1004"), settings));
  EXPECT_EQ(fileContent(QStringLiteral("1004")),
            R"({"openingSeconds":45,"endingSeconds":90,"autoSkipOpening":true,"autoSkipEnding":false})");
  EXPECT_EQ(expectValue(service->load(QStringLiteral("1004  "))), settings);
}

TEST_F(VideoSkipSettingsServiceTest, InvalidFilesGiveTheDefaultsWithADebugLine) {
  storePreference(*preferences, VideoSkipSettingsService::kOpeningKey, 20);
  const QByteArray cases[] = {
      R"({"openingSeconds":30.5,"endingSeconds":60,"autoSkipOpening":false,"autoSkipEnding":false})",
      R"({"openingSeconds":30.0,"endingSeconds":60,"autoSkipOpening":false,"autoSkipEnding":false})",
      R"({"openingSeconds":-1,"endingSeconds":60,"autoSkipOpening":false,"autoSkipEnding":false})",
      R"({"openingSeconds":10,"autoSkipOpening":false,"autoSkipEnding":false})",
      R"({"openingSeconds":10,"endingSeconds":60,"autoSkipOpening":"true","autoSkipEnding":false})",
      R"([1,2])",
      "not json",
  };
  for (const QByteArray& content : cases) {
    SCOPED_TRACE(content.toStdString());
    writeFile(QStringLiteral("7"), content);
    PlayerDebugLines debug;
    EXPECT_EQ(expectValue(service->load(QStringLiteral("7"))), (VideoSkipSettings{20, 60, false, false}));
    ASSERT_EQ(debug.lines.size(), 1);
    EXPECT_TRUE(debug.lines[0].startsWith(QStringLiteral("视频跳过设置文件无效 (") + fileOf("7")));
    // Nothing migrates from the defaults: the invalid file stays until a save.
    EXPECT_EQ(fileContent(QStringLiteral("7")), content);
  }
  writeFile(QStringLiteral("7"), R"({"openingSeconds":5,"endingSeconds":0,"autoSkipOpening":true,"autoSkipEnding":true,"extra":1})");
  EXPECT_EQ(expectValue(service->load(QStringLiteral("7"))), (VideoSkipSettings{5, 0, true, true}));
}

TEST_F(VideoSkipSettingsServiceTest, DefaultKeysAndLegacyKeysMigrateIntoTheFile) {
  storePreference(*preferences, VideoSkipSettingsService::kEndingKey, 75);
  storePreference(*preferences, VideoSkipSettingsService::kAutoEndingKey, "yes");
  storePreference(*preferences, "video_skip_opening_seconds_1004", 45);
  {
    PlayerDebugLines debug;
    EXPECT_EQ(expectValue(service->load(QStringLiteral(" 1004 "))),
              (VideoSkipSettings{45, 75, false, false}));
    EXPECT_TRUE(debug.lines.contains(QStringLiteral(
        "视频跳过设置偏好类型无效，使用回退值: key=video_auto_skip_ending, type=string")));
  }
  EXPECT_EQ(fileContent(QStringLiteral("1004")),
            R"({"openingSeconds":45,"endingSeconds":75,"autoSkipOpening":false,"autoSkipEnding":false})");
  EXPECT_EQ(testing::facadeOf(*preferences).getInt("video_skip_opening_seconds_1004"), 45);
  // The file wins from now on; a legacy value of the wrong kind migrates nothing.
  storePreference(*preferences, "video_skip_opening_seconds_1004", 50);
  EXPECT_EQ(expectValue(service->load(QStringLiteral("1004"))).openingSeconds, 45);
  storePreference(*preferences, "video_skip_ending_seconds_2001", 1.5);
  EXPECT_EQ(expectValue(service->load(QStringLiteral("2001"))), (VideoSkipSettings{30, 75, false, false}));
  EXPECT_TRUE(fileContent(QStringLiteral("2001")).isEmpty());
}

TEST_F(VideoSkipSettingsServiceTest, ABlankIdReadsAndWritesTheDefaultKeys) {
  expectValue(service->save(QStringLiteral("  "), VideoSkipSettings{10, 20, true, false}));
  const SharedPreferences store = testing::facadeOf(*preferences);
  EXPECT_EQ(store.getInt(VideoSkipSettingsService::kOpeningKey), 10);
  EXPECT_EQ(store.getInt(VideoSkipSettingsService::kEndingKey), 20);
  EXPECT_EQ(store.getBool(VideoSkipSettingsService::kAutoOpeningKey), true);
  EXPECT_EQ(store.getBool(VideoSkipSettingsService::kAutoEndingKey), false);
  EXPECT_EQ(expectValue(service->load(std::nullopt)), (VideoSkipSettings{10, 20, true, false}));
  EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(VideoSkipSettingsServiceTest, QueuedWritesLandInOrderAndAFailureLeavesNoTemporaryFile) {
  // Two quick saves: the second content wins.
  auto first = service->save(QStringLiteral("9"), VideoSkipSettings{1, 2, false, false});
  auto second = service->save(QStringLiteral("9"), VideoSkipSettings{3, 4, true, true});
  EXPECT_TRUE(service->hasPendingWrite(fileOf("9")));
  expectValue(std::move(first));
  expectValue(std::move(second));
  EXPECT_FALSE(service->hasPendingWrite(fileOf("9")));
  EXPECT_EQ(expectValue(service->load(QStringLiteral("9"))), (VideoSkipSettings{3, 4, true, true}));

  // The target is a folder: that write fails, cleans up, and the next one still runs.
  QDir().mkpath(fileOf("8"));
  QFile blocker(fileOf("8") + "/keep");
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  auto failing = service->save(QStringLiteral("8"), VideoSkipSettings{});
  auto following = service->save(QStringLiteral("10"), VideoSkipSettings{5, 6, false, false});
  EXPECT_NE(testing::outcomeOf(std::move(failing)), "ok");
  expectValue(std::move(following));
  QStringList names = leftovers();
  names.sort();
  QStringList expected{QFileInfo(fileOf("10")).fileName(), QFileInfo(fileOf("9")).fileName()};
  expected.sort();
  EXPECT_EQ(names, expected);  // no temporary file beside them
  EXPECT_FALSE(service->hasPendingWrite(fileOf("8")));
}

}  // namespace
}  // namespace vorn
