#include "app/services/preferences/desktop_preferences.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "app/services/session/session_test_support.h"
#include "app/services/preferences/shared_preferences.h"
#include "support/deep_json.h"
#include "support/store_stand_ins.h"

namespace vorn {
namespace {

using platform::FormatError;
using platform::InvalidArgumentError;
using platform::StateError;
using testing::breakStoreFile;
using testing::expectFailure;
using testing::expectValue;
using testing::facadeOf;
using testing::Json;
using testing::TwoWindows;
using testing::waitForOutcome;

bool written(DesktopPreferences& preferences, const char* key, Json value,
             std::optional<AuthSession> owner = {}) {
  return expectValue(preferences.set(key, std::move(value), std::move(owner)));
}

// The kind of a stored value; JSON parsers read a non-negative integer as
// unsigned, which is the same kind.
Json::value_t kindOf(const Json& value) {
  return value.is_number_unsigned() ? Json::value_t::number_integer : value.type();
}

// Makes every later write of the store file fail: its path becomes a folder
// that is not empty, so the final rename cannot replace it.
class DesktopPreferencesTest : public ::testing::Test {
 protected:
  TwoWindows windows;
  DesktopPreferences& main() { return *windows.main.preferences; }
  DesktopPreferences& player() { return *windows.player.preferences; }
};

TEST_F(DesktopPreferencesTest, ValuesKeepTheirKindInTheFileAndAcrossWindows) {
  struct Case {
    const char* key;
    Json value;
    const char* fileText;  // how the file writes it
  };
  const Case cases[] = {
      {"desktop_font_scale", 1.0, "1.0"},
      {"danmaku_opacity", 0.75, "0.75"},
      {"desktop_font_weight", 500, "500"},
      {"auth_user_id", "42", "\"42\""},
      {"desktop_auto_play", false, "false"},
      {"search_history", Json::array({"a", "b"}), "[\"a\",\"b\"]"},
      {"empty_list", Json::array(), "[]"},
  };
  for (const Case& c : cases) {
    // Written half by each window, so both directions of the relay are crossed.
    DesktopPreferences& writer = (&c - cases) % 2 == 0 ? main() : player();
    EXPECT_TRUE(written(writer, c.key, c.value)) << c.key;
  }

  QFile file(windows.folder.storePath());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray text = file.readAll();
  DesktopPreferences reopened(windows.folder.storePath(), *windows.main.log);
  const SharedPreferences fromFile = facadeOf(reopened);
  const SharedPreferences fromPlayer = facadeOf(player());
  ASSERT_TRUE(fromPlayer.holdsSnapshot());

  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_TRUE(text.contains(QByteArray("\"") + c.key + "\":" + c.fileText)) << text.toStdString();
    for (const SharedPreferences* facade : {&fromFile, &fromPlayer}) {
      const std::optional<Json> value = facade->get(c.key);
      ASSERT_TRUE(value);
      EXPECT_EQ(kindOf(*value), kindOf(c.value));
      EXPECT_EQ(*value, c.value);
    }
  }
  EXPECT_EQ(fromPlayer.getDouble("desktop_font_scale"), 1.0);
  EXPECT_EQ(fromFile.getInt("desktop_font_weight"), 500);
}

TEST_F(DesktopPreferencesTest, TheStoreFileIsOwnerOnlyAndReplacedWhole) {
  EXPECT_TRUE(written(main(), "a", "1"));
  EXPECT_TRUE(written(main(), "b", 2));
  struct stat status {};
  ASSERT_EQ(::stat(QFile::encodeName(windows.folder.storePath()).constData(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  const QStringList leftovers = QDir(windows.folder.path()).entryList({"preferences.json.*"});
  EXPECT_TRUE(leftovers.isEmpty()) << leftovers.join(", ").toStdString();
  EXPECT_EQ(windows.storeFile(), Json::parse(R"({"a":"1","b":2})"));
}

TEST_F(DesktopPreferencesTest, AValueOfAnotherKindFailsAndIsReportedOnceAtFlush) {
  const Json refused[] = {Json::object({{"k", 1}}), nullptr, Json::array({"a", 1}),
                          Json::array({Json::array()})};
  for (const Json& value : refused) {
    SCOPED_TRACE(value.dump());
    for (DesktopPreferences* writer : {&main(), &player()}) {
      expectFailure<InvalidArgumentError>(writer->set("bad", value), "偏好值类型无效");
    }
    expectFailure<StateError>(main().flush(), "偏好写入失败: InvalidArgumentError");
    expectValue(main().flush());
    expectFailure<StateError>(player().flush(), "偏好 IPC 写入失败: InvalidArgumentError");
    expectValue(player().flush());
  }
  EXPECT_FALSE(facadeOf(main()).get("bad"));
}

TEST_F(DesktopPreferencesTest, AFailedWriteDoesNotStopTheNextAndIsReportedOnce) {
  auto failing = main().set("first", Json::object());
  auto following = main().set("second", "kept");
  expectFailure<InvalidArgumentError>(std::move(failing), "偏好值类型无效");
  EXPECT_TRUE(expectValue(std::move(following)));
  expectFailure<StateError>(main().flush(), "偏好写入失败: InvalidArgumentError");
  expectValue(main().flush());
  EXPECT_EQ(facadeOf(main()).getString("second"), "kept");
}

TEST_F(DesktopPreferencesTest, AFileWriteFailureFailsTheWriteAndChangesNothing) {
  ASSERT_TRUE(written(main(), "kept", "old"));
  breakStoreFile(windows.folder.storePath());

  expectFailure<StateError>(main().set("kept", "new"), "偏好保存失败");
  expectFailure<StateError>(main().set("added", 1), "偏好保存失败");
  expectFailure<StateError>(main().remove("kept"), "偏好删除失败");
  expectFailure<StateError>(player().set("kept", "from player"), "偏好保存失败");

  const SharedPreferences view = facadeOf(main());
  EXPECT_EQ(view.getString("kept"), "old");
  EXPECT_FALSE(view.get("added"));
  expectFailure<StateError>(main().flush(), "偏好写入失败: StateError");
  expectValue(main().flush());
  expectFailure<StateError>(player().flush(), "偏好 IPC 写入失败: StateError");
}

TEST_F(DesktopPreferencesTest, AWriteForASessionThatEndedChangesNothing) {
  AuthService& auth = *windows.main.auth;
  expectValue(auth.init());
  expectValue(auth.saveTokens("access-1", "refresh-1"));
  const AuthSession owner = auth.currentSession();
  ASSERT_TRUE(written(main(), "cloud_sync_enabled", true, owner));
  ASSERT_TRUE(written(player(), "playback_memory_position_1", 1200, owner));

  ASSERT_TRUE(expectValue(auth.clearSessionIfCurrent(owner)));
  for (DesktopPreferences* writer : {&main(), &player()}) {
    EXPECT_FALSE(written(*writer, "cloud_sync_enabled", false, owner));
    EXPECT_FALSE(expectValue(writer->remove("playback_memory_position_1", owner)));
  }
  const SharedPreferences view = facadeOf(main());
  EXPECT_EQ(view.getBool("cloud_sync_enabled"), true);
  EXPECT_EQ(view.getInt("playback_memory_position_1"), 1200);

  EXPECT_TRUE(written(main(), "cloud_sync_enabled", false));
  EXPECT_TRUE(written(main(), "guest_watch_count", 1, auth.currentSession()));
  expectValue(main().flush());
}

TEST_F(DesktopPreferencesTest, AWriteForASessionAnotherWindowReplacedChangesNothing) {
  AuthService& mainAuth = *windows.main.auth;
  expectValue(mainAuth.init());
  const AuthSession before = mainAuth.currentSession();
  // The player window records another session in the store; the main window
  // has not reloaded yet, so its memory still says `before`.
  windows.mainBroadcasts.targets.clear();
  windows.playerBroadcasts.targets.clear();
  ASSERT_TRUE(written(player(), "auth_session_id", "999_1"));
  EXPECT_TRUE(mainAuth.isCurrent(before));
  EXPECT_FALSE(written(main(), "desktop_watched_episodes_7", Json::array({"1"}), before));
  EXPECT_FALSE(facadeOf(main()).get("desktop_watched_episodes_7"));
}

TEST_F(DesktopPreferencesTest, ASnapshotQueuedAfterAWriteSeesIt) {
  auto write = main().set("search_history", Json::array({"new"}));
  auto snapshot = main().snapshot();
  const Json copy = expectValue(std::move(snapshot));
  EXPECT_EQ(copy.value("search_history", Json()), Json::array({"new"}));
  EXPECT_TRUE(expectValue(std::move(write)));

  // In the player window the snapshot waits for the writes relayed before it.
  SharedPreferences view = facadeOf(player());
  auto relayed = view.setStringList("search_history", {"from player"});
  const SharedPreferences next = facadeOf(player());
  EXPECT_EQ(next.getStringList("search_history"), QStringList{"from player"});
  EXPECT_TRUE(expectValue(std::move(relayed)));
  EXPECT_EQ(view.getStringList("search_history"), QStringList{"from player"});
}

TEST_F(DesktopPreferencesTest, ThePlayerWindowRefusesUpdateAndSnapshotAndRelaysWrites) {
  expectFailure<StateError>(player().snapshot(), "播放窗口不能提供主偏好快照");
  std::function<QCoro::Task<int>(MainPreferenceStore&)> action =
      [](MainPreferenceStore&) -> QCoro::Task<int> { co_return 1; };
  expectFailure<StateError>(player().update<int>(action), "播放窗口不能直接修改偏好");
  EXPECT_EQ(windows.relay->snapshotCalls, 0);

  SharedPreferences facade = facadeOf(player());
  EXPECT_TRUE(expectValue(facade.setString("desktop_theme_mode", "dark")));
  EXPECT_EQ(facade.getString("desktop_theme_mode"), "dark");
  EXPECT_EQ(facadeOf(player()).getString("desktop_theme_mode"), "dark");
  EXPECT_EQ(windows.storeFile().value("desktop_theme_mode", ""), "dark");
}

TEST_F(DesktopPreferencesTest, UpdateRunsOnTheWriteQueueWithTheStore) {
  ASSERT_TRUE(written(main(), "count", 1));
  auto before = main().set("count", 2);
  std::function<QCoro::Task<std::int64_t>(MainPreferenceStore&)> increment =
      [](MainPreferenceStore& store) -> QCoro::Task<std::int64_t> {
    const std::int64_t next = store.get("count")->get<std::int64_t>() + 1;
    store.set("count", next);
    co_return next;
  };
  auto update = main().update<std::int64_t>(increment);
  EXPECT_TRUE(expectValue(std::move(before)));
  EXPECT_EQ(expectValue(std::move(update)), 3);
  EXPECT_EQ(windows.storeFile().value("count", 0), 3);
}

TEST_F(DesktopPreferencesTest, ARelayedWriteWithoutTheMainWindowFailsAndIsReportedOnce) {
  windows.relay->mainWindowOpen = false;
  expectFailure<StateError>(player().set("k", "v"), "主窗口不可用");
  expectFailure<StateError>(player().flush(), "偏好 IPC 写入失败: StateError");
  expectValue(player().flush());
}

TEST_F(DesktopPreferencesTest, TypedGettersFailOnAnotherKind) {
  ASSERT_TRUE(written(main(), "text", "1.5"));
  ASSERT_TRUE(written(main(), "integer", 1));
  ASSERT_TRUE(written(main(), "real", 1.5));
  ASSERT_TRUE(written(main(), "list", Json::array({"x"})));
  for (DesktopPreferences* window : {&main(), &player()}) {
    const SharedPreferences view = facadeOf(*window);
    EXPECT_THROW(view.getDouble("text"), FormatError);
    EXPECT_THROW(view.getDouble("integer"), FormatError);
    EXPECT_THROW(view.getInt("real"), FormatError);
    EXPECT_THROW(view.getString("integer"), FormatError);
    EXPECT_THROW(view.getBool("text"), FormatError);
    EXPECT_THROW(view.getStringList("text"), FormatError);
    EXPECT_EQ(view.getDouble("real"), 1.5);
    EXPECT_EQ(view.getStringList("list"), QStringList{"x"});
    EXPECT_EQ(view.getString("absent"), std::nullopt);
    EXPECT_EQ(view.getStringList("absent"), std::nullopt);
  }
}

// ---- start-up repair ----

class PreferenceRepairTest : public ::testing::Test {
 protected:
  testing::SupportFolder folder;
  DiagnosticLogService log{folder.folders()};
  std::chrono::system_clock::time_point now{std::chrono::microseconds(1'700'000'000'123'456)};

  void SetUp() override { testing::waitForOutcome(log.init()); }

  DesktopPreferences preferences(DesktopPreferences::Rename rename = {}) {
    return DesktopPreferences(
        folder.storePath(), log, [this] { return now; }, std::move(rename));
  }
  void writeStore(const QByteArray& bytes) {
    QFile file(folder.storePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
  }
  QByteArray storeBytes() const {
    QFile file(folder.storePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  QStringList supportFiles() const { return QDir(folder.path()).entryList(QDir::Files); }
  QString backupName() const { return "preferences.json.corrupt-1700000000123456.bak"; }
};

TEST_F(PreferenceRepairTest, AMissingOrValidStoreIsLeftAlone) {
  EXPECT_FALSE(expectValue(preferences().repairCorruptedStore()));
  EXPECT_FALSE(QFileInfo::exists(folder.storePath()));

  for (const QByteArray valid :
       {QByteArray("{}"), QByteArray(R"({"a":1.5,"b":["x","y"],"c":true,"d":"t","e":7})")}) {
    writeStore(valid);
    EXPECT_FALSE(expectValue(preferences().repairCorruptedStore())) << valid.toStdString();
    EXPECT_EQ(storeBytes(), valid);
    EXPECT_FALSE(supportFiles().contains(backupName()));
  }
}

TEST_F(PreferenceRepairTest, ACorruptStoreIsBackedUpAndRebuilt) {
  const QByteArray corrupt[] = {
      "", "{not json", "[]", R"({"a":null})", R"({"a":{"b":1}})", R"({"a":[1,2]})", "\"text\"",
      QByteArray::fromStdString(
          testing::withNestedJson(R"({"a":"x","b":@})", "@", testing::kOverflowingDepth))};
  for (const QByteArray& bytes : corrupt) {
    SCOPED_TRACE(bytes.toStdString());
    writeStore(bytes);
    DesktopPreferences store = preferences();
    EXPECT_TRUE(expectValue(store.repairCorruptedStore()));
    EXPECT_EQ(storeBytes(), "{}");
    QFile backup(folder.path() + "/" + backupName());
    ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
    EXPECT_EQ(backup.readAll(), bytes);
    backup.close();
    EXPECT_FALSE(QFileInfo::exists(folder.storePath() + ".repair.tmp"));
    // The repaired store opens and takes writes.
    EXPECT_TRUE(written(store, "after", 1));
    QFile::remove(folder.path() + "/" + backupName());
  }
  const QStringList lines =
      testing::linesWith(testing::logLines(log), "本地偏好文件格式异常，已备份并重建");
  ASSERT_EQ(lines.size(), std::size(corrupt));
  EXPECT_TRUE(lines.front().contains(" [WARN] "));
  EXPECT_EQ(testing::fieldsOf(lines.front()), Json({{"backupFile", backupName().toStdString()}}));
}

TEST_F(PreferenceRepairTest, AFailedSecondRenamePutsTheCorruptFileBack) {
  writeStore("[1]");
  int renames = 0;
  DesktopPreferences store = preferences([&renames](const QString& from, const QString& to) {
    if (++renames == 2) throw platform::Error("cannot rename " + from + " to " + to);
    platform::renameWithoutReplacing(from, to);
  });
  const auto outcome = waitForOutcome(store.repairCorruptedStore());
  EXPECT_TRUE(outcome.error);
  EXPECT_EQ(storeBytes(), "[1]");
  EXPECT_EQ(supportFiles(), QStringList{"preferences.json"});
}

TEST_F(PreferenceRepairTest, AnUnreadableStoreIsRaised) {
  writeStore("{}");
  DesktopPreferences store = preferences();
  // Runs up to its end at once: the repair opens the file before it waits for anything.
  QCoro::Task<bool> repairing =
      testing::withNoFileDescriptorLeft([&] { return store.repairCorruptedStore(); });
  const auto outcome = waitForOutcome(std::move(repairing));
  EXPECT_TRUE(outcome.error);
  EXPECT_EQ(storeBytes(), "{}");
  EXPECT_EQ(supportFiles(), QStringList{"preferences.json"});
}

// What stands in the store's place but is no store (nothing of it is read:
// a device would be read without end, a pipe would wait for a writer) is
// moved aside as it is, and a new store takes its place.
TEST_F(PreferenceRepairTest, WhatIsNoStoreIsMovedAsideAndTheStoreRebuilt) {
  for (const testing::StoreStandIn& standIn : testing::nonStoreStandIns()) {
    SCOPED_TRACE(standIn.what);
    ASSERT_TRUE(standIn.make(folder.storePath()));
    const QFileInfo found(folder.storePath());
    const bool link = found.isSymLink();
    const bool directory = found.isDir();
    const qint64 size = found.size();
    DesktopPreferences store = preferences();
    EXPECT_TRUE(expectValue(store.repairCorruptedStore()));
    EXPECT_EQ(storeBytes(), "{}");
    const QFileInfo backup(folder.path() + "/" + backupName());
    EXPECT_TRUE(backup.exists() || backup.isSymLink());
    EXPECT_EQ(backup.isSymLink(), link);
    EXPECT_EQ(backup.isDir(), directory);
    EXPECT_EQ(backup.size(), size);
    EXPECT_TRUE(written(store, "after", 1));
    QDir(backup.filePath()).removeRecursively();
    QFile::remove(backup.filePath());
    QFile::remove(folder.storePath());
  }
  const QStringList lines =
      testing::linesWith(testing::logLines(log), "本地偏好文件格式异常，已备份并重建");
  EXPECT_EQ(lines.size(), testing::nonStoreStandIns().size());
}

// ---- per-account keys ----

TEST(AuthSessionKeyTest, TheAccountIsEncodedAsEncodeUriComponentDoes) {
  struct Case {
    const char* account;
    const char* key;
  };
  const Case cases[] = {
      {"guest", "cloud_favorites_guest"},
      {"token:0123456789abcdef", "cloud_favorites_token%3A0123456789abcdef"},
      {"a b/c?d", "cloud_favorites_a%20b%2Fc%3Fd"},
      {"-_.!~*'()", "cloud_favorites_-_.!~*'()"},
      {"用户", "cloud_favorites_%E7%94%A8%E6%88%B7"},
  };
  for (const Case& c : cases) {
    const AuthSession session{QString::fromUtf8(c.account), "1_1"};
    EXPECT_EQ(session.key("cloud_favorites"), c.key) << c.account;
  }
}

}  // namespace
}  // namespace vorn
