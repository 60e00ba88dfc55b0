#include "platform/storage/json_preference_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <future>
#include <limits>
#include <thread>

#include "platform/core/errors.h"
#include "platform/core/json_parse.h"
#include "support/deep_json.h"
#include "support/store_stand_ins.h"

namespace vorn::platform {
namespace {

using Json = vorn::Json;
using State = PreferenceFileLoad::State;
using ::testing::HasSubstr;

QByteArray readBytes(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

void writeBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(file.write(bytes), bytes.size());
}

mode_t modeOf(const QString& path) {
  struct stat info {};
  if (::stat(QFile::encodeName(path).constData(), &info) != 0) return 0;
  return info.st_mode & 07777;
}

// Everything in the folder but the given names: leftovers such as temporary files.
QStringList otherEntries(const QString& folder, const QStringList& expected) {
  QStringList entries =
      QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
  for (const QString& name : expected) entries.removeAll(name);
  return entries;
}

// Loads on a thread of its own, so that a load that waits fails the test
// instead of stopping it: a pipe's writer end is opened then, which ends the wait.
PreferenceFileLoad loadWithoutWaiting(JsonPreferenceFile& file) {
  std::packaged_task<PreferenceFileLoad()> loading([&file] { return file.load(); });
  std::future<PreferenceFileLoad> loaded = loading.get_future();
  std::thread loader(std::move(loading));
  if (loaded.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    ADD_FAILURE() << "the load still waits";
    const int writer = ::open(QFile::encodeName(file.path()).constData(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0) ::close(writer);
  }
  loader.join();
  return loaded.get();
}

class JsonPreferenceFileTest : public ::testing::Test {
 protected:
  QString pathOf(const QString& name) const { return folder_.filePath(name); }

  QTemporaryDir folder_;
};

TEST_F(JsonPreferenceFileTest, ValuesKeepTheirKindAndOrderThroughTheFile) {
  JsonPreferenceFile store(pathOf("prefs.json"));
  store.set("real", 1.0);
  store.set("integer", 1);
  store.set("text", "1");
  store.set("negative", -7);
  store.set("large", std::numeric_limits<std::int64_t>::max());
  store.set("fraction", 0.1);
  store.set("flag", false);
  store.set("words", Json::array({"a", "中文", ""}));
  store.set("map", Json{{"z", 1}, {"a", Json::array({1.5, "x"})}, {"m", Json::object()}});
  store.set("text", "replaced");  // in place: keeps its position
  store.set("gone", 3);
  EXPECT_TRUE(store.remove("gone"));
  EXPECT_FALSE(store.remove("gone"));
  store.write();

  JsonPreferenceFile reread(pathOf("prefs.json"));
  ASSERT_EQ(reread.load().state, State::Loaded);

  const std::vector<std::string> order = {"real",     "integer", "text",  "negative", "large",
                                          "fraction", "flag",    "words", "map"};
  EXPECT_EQ(reread.keys(), order);
  EXPECT_EQ(reread.snapshot(), store.snapshot());
  EXPECT_TRUE(reread.get("real")->is_number_float());
  EXPECT_EQ(reread.get("real")->get<double>(), 1.0);
  EXPECT_TRUE(reread.get("integer")->is_number_integer());
  EXPECT_TRUE(reread.get("text")->is_string());
  EXPECT_EQ(*reread.get("text"), "replaced");
  EXPECT_EQ(reread.get("large")->get<std::int64_t>(), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(reread.get("fraction")->get<double>(), 0.1);
  EXPECT_TRUE(reread.get("map")->at("a").at(0).is_number_float());
  EXPECT_EQ(reread.get("map")->begin().key(), "z");
  EXPECT_FALSE(reread.contains("gone"));
  EXPECT_EQ(reread.get("gone"), std::nullopt);

  const QByteArray text = readBytes(pathOf("prefs.json"));
  EXPECT_TRUE(text.contains("\"real\":1.0")) << text.constData();
  EXPECT_TRUE(text.contains("\"integer\":1,")) << text.constData();
}

TEST_F(JsonPreferenceFileTest, LoadTellsMissingFromCorruptFiles) {
  struct Case {
    const char* name;
    QByteArray bytes;
    State state;
  };
  const Case cases[] = {
      {"empty object", "{}", State::Loaded},
      {"empty file", "", State::NotJson},
      {"not json", "not json", State::NotJson},
      {"cut short", "{\"a\": [1, ", State::NotJson},
      {"invalid utf-8", "{\"a\": \"\xff\xfe\"}", State::NotJson},
      {"list", "[1, 2]", State::NotObject},
      {"null", "null", State::NotObject},
      {"text", "\"{}\"", State::NotObject},
      {"number", "12", State::NotObject},
      // Deeper than any value the program copies safely: refused before it is kept.
      {"nested too deep", QByteArray::fromStdString(vorn::testing::withNestedJson(
                              R"({"a":1,"deep":@})", "@", vorn::testing::kOverflowingDepth)),
       State::NotJson},
      {"nested to the limit", QByteArray::fromStdString(vorn::testing::withNestedJson(
                                  R"({"deep":@})", "@", kMaxJsonDepth - 1)),
       State::Loaded},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = pathOf("prefs.json");
    writeBytes(path, c.bytes);
    JsonPreferenceFile store(path);
    const PreferenceFileLoad load = store.load();
    EXPECT_EQ(load.state, c.state);
    EXPECT_EQ(load.corrupt(), c.state != State::Loaded);
    if (load.corrupt()) {
      EXPECT_EQ(load.rawBytes, c.bytes);
      EXPECT_FALSE(load.detail.isEmpty());
    }
  }

  JsonPreferenceFile missing(pathOf("absent/prefs.json"));
  const PreferenceFileLoad none = missing.load();
  EXPECT_EQ(none.state, State::Missing);
  EXPECT_FALSE(none.corrupt());
  EXPECT_TRUE(missing.keys().empty());

  // A regular file that cannot be opened: no descriptor is left.
  writeBytes(pathOf("unopened.json"), "{}");
  JsonPreferenceFile unreadable(pathOf("unopened.json"));
  const PreferenceFileLoad failed = vorn::testing::withNoFileDescriptorLeft([&] { return unreadable.load(); });
  EXPECT_EQ(failed.state, State::Unreadable);
  EXPECT_TRUE(failed.corrupt());
  EXPECT_EQ(failed.detail, qt_error_string(EMFILE));
}

// Only a regular file of a store's size is read; anything else in the store's
// place is found corrupt from what it is, without reading it: a device never
// ends, a pipe waits for a writer, a socket cannot be opened.
TEST_F(JsonPreferenceFileTest, OnlyARegularFileOfAStoresSizeIsRead) {
  const QString store = pathOf("store.json");
  writeBytes(store, R"({"kept":"yes"})");
  struct Case {
    vorn::testing::StoreStandIn standIn;
    State state;
    Json content;  // after the load
  };
  std::vector<Case> cases;
  for (const vorn::testing::StoreStandIn& standIn : vorn::testing::nonStoreStandIns()) {
    cases.push_back({standIn, State::NotAStore, Json{{"before", 1}}});  // left as it was
  }
  cases.push_back({{"a link to a store", [&](const QString& path) { return QFile::link(store, path); }},
                   State::Loaded, Json{{"kept", "yes"}}});
  cases.push_back({{"a link to nothing",
                    [&](const QString& path) { return QFile::link(pathOf("absent.json"), path); }},
                   State::Missing, Json::object()});
  for (std::size_t index = 0; index < cases.size(); ++index) {
    const Case& c = cases[index];
    SCOPED_TRACE(c.standIn.what);
    const QString path = pathOf(QStringLiteral("prefs-%1.json").arg(index));
    ASSERT_TRUE(c.standIn.make(path));
    JsonPreferenceFile file(path);
    file.set("before", 1);
    const PreferenceFileLoad load = loadWithoutWaiting(file);
    EXPECT_EQ(load.state, c.state);
    EXPECT_EQ(file.snapshot(), c.content);
    EXPECT_EQ(load.corrupt(), c.state == State::NotAStore);
    if (load.corrupt()) {
      EXPECT_FALSE(load.detail.isEmpty());
      EXPECT_TRUE(load.rawBytes.isEmpty());
    }
  }
}

// Far more than a real store: one of 124 MB is in use.
TEST_F(JsonPreferenceFileTest, AStoreOfAHundredAndTwentyFourMegabytesIsRead) {
  const std::string history(124'000'000, 'h');
  const QString path = pathOf("prefs.json");
  writeBytes(path, QByteArray::fromStdString(R"({"history":")" + history + R"(","last":1})"));
  JsonPreferenceFile store(path);
  ASSERT_EQ(store.load().state, State::Loaded);
  EXPECT_EQ(store.get("history")->get_ref<const std::string&>().size(), history.size());
  EXPECT_EQ(store.get("last"), Json(1));
}

TEST_F(JsonPreferenceFileTest, CorruptFileLeavesTheLoadedContentAndMissingFileEmptiesIt) {
  const QString path = pathOf("prefs.json");
  JsonPreferenceFile store(path);
  store.set("kept", "yes");
  store.write();
  ASSERT_EQ(store.load().state, State::Loaded);

  writeBytes(path, "{broken");
  EXPECT_EQ(store.load().state, State::NotJson);
  EXPECT_EQ(store.get("kept"), Json("yes"));

  QFile::remove(path);
  EXPECT_EQ(store.load().state, State::Missing);
  EXPECT_TRUE(store.keys().empty());
}

TEST_F(JsonPreferenceFileTest, FileIsOwnerOnlyWhenCreatedAndWhenReplaced) {
  const mode_t oldMask = ::umask(0);  // even a permissive umask gives 0600
  const QString fresh = pathOf("new/nested/prefs.json");
  JsonPreferenceFile created(fresh);
  created.set("k", 1);
  created.write();
  EXPECT_EQ(modeOf(fresh), 0600u);

  const QString existing = pathOf("prefs.json");
  writeBytes(existing, "{}");
  ASSERT_EQ(::chmod(QFile::encodeName(existing).constData(), 0644), 0);
  JsonPreferenceFile replaced(existing);
  replaced.set("k", 1);
  replaced.write();
  ::umask(oldMask);
  EXPECT_EQ(modeOf(existing), 0600u);

  EXPECT_THAT(otherEntries(pathOf("new/nested"), {"prefs.json"}), ::testing::IsEmpty());
  EXPECT_THAT(otherEntries(folder_.path(), {"prefs.json", "new"}), ::testing::IsEmpty());
}

TEST_F(JsonPreferenceFileTest, FailedWriteLeavesTheOldFileAndNoTemporaryFile) {
  const QString path = pathOf("prefs.json");
  JsonPreferenceFile store(path);
  store.set("old", "content");
  store.write();
  const QByteArray before = readBytes(path);

  // A file size limit makes the write of the new content fail halfway, as a
  // full disk or a crash would.
  store.set("big", std::string(1 << 20, 'x'));
  struct rlimit oldLimit {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &oldLimit), 0);
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = oldLimit;
  small.rlim_cur = 64 * 1024;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string message;
  try {
    store.write();
  } catch (const Error& error) {
    message = error.what();
  }
  ::setrlimit(RLIMIT_FSIZE, &oldLimit);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_THAT(message, HasSubstr(path.toStdString()));
  EXPECT_THAT(message, HasSubstr(qt_error_string(EFBIG).toStdString()));
  EXPECT_EQ(readBytes(path), before);
  EXPECT_EQ(modeOf(path), 0600u);
  EXPECT_THAT(otherEntries(folder_.path(), {"prefs.json"}), ::testing::IsEmpty());
}

TEST_F(JsonPreferenceFileTest, WriteThatCannotReplaceOrReachTheFileFails) {
  // The path is a non-empty folder: the final rename fails.
  const QString folderPath = pathOf("taken.json");
  ASSERT_TRUE(QDir(folder_.path()).mkpath("taken.json/inside"));
  JsonPreferenceFile blocked(folderPath);
  blocked.set("k", 1);
  EXPECT_THROW(
      {
        try {
          blocked.write();
        } catch (const Error& error) {
          EXPECT_THAT(error.what(), HasSubstr("cannot write " + folderPath.toStdString() + ": "));
          throw;
        }
      },
      Error);
  EXPECT_TRUE(QDir(pathOf("taken.json/inside")).exists());

  // The folder would have to be made inside a file.
  writeBytes(pathOf("plain"), "x");
  JsonPreferenceFile unreachable(pathOf("plain/sub/prefs.json"));
  unreachable.set("k", 1);
  EXPECT_THROW(unreachable.write(), Error);
  EXPECT_EQ(readBytes(pathOf("plain")), "x");

  EXPECT_THAT(otherEntries(folder_.path(), {"taken.json", "plain"}), ::testing::IsEmpty());
}

TEST_F(JsonPreferenceFileTest, ReaderAlwaysSeesOneWholeVersion) {
  const QString path = pathOf("prefs.json");
  JsonPreferenceFile small(path);
  small.set("version", "small");
  JsonPreferenceFile large(path);
  large.set("version", "large");
  for (int i = 0; i < 200; ++i) large.set("key_" + std::to_string(i), std::string(500, 'v'));
  small.write();

  std::atomic<bool> done = false;
  std::atomic<int> reads = 0;
  std::atomic<int> broken = 0;
  std::thread reader([&] {
    while (!done) {
      JsonPreferenceFile view(path);
      const PreferenceFileLoad load = view.load();
      ++reads;
      if (load.state != State::Loaded) {
        ++broken;
        continue;
      }
      const Json snapshot = view.snapshot();
      if (snapshot != small.snapshot() && snapshot != large.snapshot()) ++broken;
    }
  });
  for (int i = 0; i < 40 || reads < 100; ++i) (i % 2 == 0 ? large : small).write();
  done = true;
  reader.join();
  EXPECT_EQ(broken, 0) << "of " << reads << " reads";
}

TEST_F(JsonPreferenceFileTest, ValuesJsonCannotHoldAreRefused) {
  JsonPreferenceFile store(pathOf("prefs.json"));
  store.set("kept", 1);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const Json refused[] = {nan,
                          -inf,
                          Json::array({1.0, inf}),
                          Json{{"deep", Json{{"x", nan}}}},
                          "\xc3\x28",
                          Json::array({"ok", "\xff"}),
                          Json{{"\xff", 1}}};
  for (const Json& value : refused) {
    SCOPED_TRACE(value.dump(-1, ' ', false, Json::error_handler_t::replace));
    EXPECT_THROW(store.set("kept", value), InvalidArgumentError);
  }
  EXPECT_THROW(store.set("\xff", 1), InvalidArgumentError);
  EXPECT_EQ(store.snapshot(), (Json{{"kept", 1}}));
  EXPECT_NO_THROW(store.write());
}

TEST_F(JsonPreferenceFileTest, MoveToBackupRenamesButNeverReplaces) {
  const QString path = pathOf("prefs.json");
  writeBytes(path, "{corrupt");
  ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0600), 0);
  JsonPreferenceFile store(path);

  const QString backup = pathOf("prefs.json.corrupt-1.bak");
  store.moveToBackup(backup);
  EXPECT_FALSE(QFile::exists(path));
  EXPECT_EQ(readBytes(backup), "{corrupt");
  EXPECT_EQ(modeOf(backup), 0600u);

  writeBytes(path, "{second");
  EXPECT_THROW(
      {
        try {
          store.moveToBackup(backup);
        } catch (const Error& error) {
          EXPECT_THAT(error.what(), HasSubstr(qt_error_string(EEXIST).toStdString()));
          throw;
        }
      },
      Error);
  EXPECT_EQ(readBytes(path), "{second");
  EXPECT_EQ(readBytes(backup), "{corrupt");

  JsonPreferenceFile absent(pathOf("absent.json"));
  EXPECT_THROW(absent.moveToBackup(pathOf("absent.bak")), Error);
}

}  // namespace
}  // namespace vorn::platform
