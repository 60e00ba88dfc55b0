// The main window's store writes off the event loop: changes that pile up go
// to disk together, every caller learns its own outcome, and a start cleans up
// what writes killed mid-way left behind.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>

#include "app/services/preferences/desktop_preferences.h"
#include "app/services/preferences/shared_preferences.h"
#include "app/services/session/session_test_support.h"

namespace vorn {
namespace {

using namespace std::chrono_literals;
using platform::StateError;
using testing::expectFailure;
using testing::expectValue;
using testing::facadeOf;
using testing::Json;
using testing::SupportFolder;
using testing::TwoWindows;

// Stands in for the file writer on the worker: counts the writes and what
// each carried, can hold them until released, and can fail chosen ones.
class WriteGate {
 public:
  void write(const QString& path, const Json& content) {
    std::unique_lock lock(mutex_);
    const int index = static_cast<int>(contents_.size());
    contents_.push_back(content);
    changed_.notify_all();
    changed_.wait(lock, [this] { return !holding_; });
    if (failing_.count(index) != 0) throw platform::Error("disk full");
    lock.unlock();
    platform::JsonPreferenceFile::write(path, content);
  }

  void hold() {
    const std::lock_guard lock(mutex_);
    holding_ = true;
  }
  void release() {
    const std::lock_guard lock(mutex_);
    holding_ = false;
    changed_.notify_all();
  }
  // The write with this index (0 = the first) fails.
  void fail(int index) {
    const std::lock_guard lock(mutex_);
    failing_.insert(index);
  }
  // Waits (the writes run on workers, not on this thread) until `count` writes started.
  bool started(int count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, 5s, [&] { return static_cast<int>(contents_.size()) >= count; });
  }
  std::vector<Json> contents() {
    const std::lock_guard lock(mutex_);
    return contents_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool holding_ = false;
  std::set<int> failing_;
  std::vector<Json> contents_;
};

class PreferenceWritesTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::waitForOutcome(log_.init()); }

  Json storeFile() const {
    QFile file(folder_.storePath());
    if (!file.open(QIODevice::ReadOnly)) return nullptr;
    return Json::parse(file.readAll().toStdString(), nullptr, false);
  }

  SupportFolder folder_;
  DiagnosticLogService log_{folder_.folders()};
  std::shared_ptr<WriteGate> gate_ = std::make_shared<WriteGate>();
  DesktopPreferences preferences_{
      folder_.storePath(), log_, {}, {}, [gate = gate_](const QString& path, const Json& content) {
        gate->write(path, content);
      }};
};

TEST_F(PreferenceWritesTest, WritesThatPileUpGoToDiskOnceWithTheNewestContent) {
  gate_->hold();
  auto first = preferences_.set("volume", 0);
  ASSERT_TRUE(gate_->started(1));

  std::vector<QCoro::Task<bool>> piled;
  for (int i = 1; i <= 20; ++i) piled.push_back(preferences_.set("volume", i));
  piled.push_back(preferences_.set("theme", "dark"));
  piled.push_back(preferences_.remove("theme"));

  // The event loop turns while the write is held, and no caller is told yet.
  int ticks = 0;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
  ticker.start(5);
  QTest::qWait(100);
  EXPECT_GT(ticks, 3);
  EXPECT_FALSE(first.isReady());
  // Reads see the changes at once.
  EXPECT_EQ(facadeOf(preferences_).getInt("volume"), 20);

  gate_->release();
  EXPECT_TRUE(expectValue(std::move(first)));
  for (auto& write : piled) EXPECT_TRUE(expectValue(std::move(write)));
  const std::vector<Json> writes = gate_->contents();
  ASSERT_EQ(writes.size(), 2u);
  EXPECT_EQ(writes[0], Json::parse(R"({"volume":0})"));
  EXPECT_EQ(writes[1], Json::parse(R"({"volume":20})"));
  EXPECT_EQ(storeFile(), Json::parse(R"({"volume":20})"));
  expectValue(preferences_.flush());
}

TEST_F(PreferenceWritesTest, AFailedWriteFailsEveryCallerItCarriedAndThoseQueuedBehindIt) {
  ASSERT_TRUE(expectValue(preferences_.set("kept", "old")));
  gate_->hold();
  gate_->fail(1);
  auto carried = preferences_.set("kept", "new");
  ASSERT_TRUE(gate_->started(2));
  auto behind = preferences_.set("added", 1);
  auto removal = preferences_.remove("kept");
  gate_->release();

  expectFailure<StateError>(std::move(carried), "偏好保存失败");
  expectFailure<StateError>(std::move(behind), "偏好保存失败");
  expectFailure<StateError>(std::move(removal), "偏好删除失败");
  // Memory is the last completed write again; the changes behind the failed
  // write were dropped unwritten.
  const SharedPreferences view = facadeOf(preferences_);
  EXPECT_EQ(view.getString("kept"), "old");
  EXPECT_FALSE(view.get("added"));
  EXPECT_EQ(gate_->contents().size(), 2u);
  expectFailure<StateError>(preferences_.flush(), "偏好写入失败: StateError");
  expectValue(preferences_.flush());

  // The next write goes ahead.
  EXPECT_TRUE(expectValue(preferences_.set("after", true)));
  EXPECT_EQ(storeFile(), Json::parse(R"({"kept":"old","after":true})"));
}

TEST_F(PreferenceWritesTest, AnUpdateWaitsForItsOwnChangesOnly) {
  ASSERT_TRUE(expectValue(preferences_.set("count", 1)));
  std::function<QCoro::Task<std::int64_t>(MainPreferenceStore&)> readOnly =
      [](MainPreferenceStore& store) -> QCoro::Task<std::int64_t> {
    co_return store.get("count")->get<std::int64_t>();
  };
  std::function<QCoro::Task<std::int64_t>(MainPreferenceStore&)> increment =
      [](MainPreferenceStore& store) -> QCoro::Task<std::int64_t> {
    const std::int64_t next = store.get("count")->get<std::int64_t>() + 1;
    store.set("count", next);
    co_return next;
  };

  // A write that will fail is held; an update that changes nothing does not
  // share its fate, one that changes the store does.
  gate_->hold();
  gate_->fail(1);
  auto failing = preferences_.set("other", "x");
  ASSERT_TRUE(gate_->started(2));
  auto reading = preferences_.update<std::int64_t>(readOnly);
  auto changing = preferences_.update<std::int64_t>(increment);
  EXPECT_EQ(expectValue(std::move(reading)), 1);
  gate_->release();
  expectFailure<StateError>(std::move(failing), "偏好保存失败");
  expectFailure<StateError>(std::move(changing), "偏好保存失败");
  expectFailure<StateError>(preferences_.flush(), "偏好写入失败: StateError");

  EXPECT_EQ(expectValue(preferences_.update<std::int64_t>(increment)), 2);
  EXPECT_EQ(storeFile(), Json::parse(R"({"count":2})"));
}

// Writes killed between their temporary file and its rename leave the
// temporary file behind; the first open (or the start-up repair) removes this
// store's own, and nothing else.
TEST(PreferenceLeftoversTest, TheStoresOwnTemporaryFilesAreRemovedAtStart) {
  const QStringList leftovers = {"preferences.json.tmp-a1B2c3", "preferences.json.tmp-ZZZZZZ",
                                 "preferences.json.repair.tmp",
                                 "preferences.json.repair.tmp.tmp-000000"};
  const QStringList others = {
      "preferences.json",  // the store itself
      "preferences.json.corrupt-1700000000123456.bak",
      "preferences.json.tmp-abc",      // not what a write makes
      "preferences.json.tmp-abcdefg",  // nor this
      "preferences.json.tmp-ab_def",   // nor this
      "other.json.tmp-a1B2c3",         // another file's
      "auth_tokens.lock",
  };
  for (const bool repairFirst : {false, true}) {
    SCOPED_TRACE(repairFirst ? "repair first" : "open first");
    SupportFolder folder;
    DiagnosticLogService log(folder.folders());
    testing::waitForOutcome(log.init());
    QDir().mkpath(folder.path());
    for (const QString& name : leftovers + others) {
      QFile file(folder.path() + "/" + name);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(name == "preferences.json" ? "{\"a\":1}" : "x");
    }
    QDir().mkpath(folder.path() + "/preferences.json.tmp-dir123");  // a folder is no leftover

    DesktopPreferences preferences(folder.storePath(), log);
    if (repairFirst) EXPECT_FALSE(expectValue(preferences.repairCorruptedStore()));
    EXPECT_EQ(facadeOf(preferences).getInt("a"), 1);

    QStringList left = QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    QStringList expected = others + QStringList{"preferences.json.tmp-dir123", "logs"};
    left.sort();
    expected.sort();
    EXPECT_EQ(left, expected);
  }
}

// A facade is a value its holder may drop while one of its writes waits; the
// write must then leave whatever now occupies that memory alone.
TEST(SharedPreferencesLifetimeTest, ADroppedFacadeIsNotTouchedWhenItsWriteEnds) {
  using Operation = std::function<QCoro::Task<bool>(SharedPreferences&)>;
  const std::pair<const char*, Operation> operations[] = {
      {"setString", [](SharedPreferences& facade) { return facade.setString("k", "v"); }},
      {"remove", [](SharedPreferences& facade) { return facade.remove("gone"); }},
      {"reload",
       [](SharedPreferences& facade) -> QCoro::Task<bool> {
         co_await facade.reload();
         co_return true;
       }},
  };
  for (const auto& [name, operation] : operations) {
    SCOPED_TRACE(name);
    TwoWindows windows;
    ASSERT_TRUE(expectValue(windows.main.preferences->set("gone", 1)));
    DesktopPreferences& player = *windows.player.preferences;
    // The relay answers late, so the facade can go while its call waits.
    windows.relay->snapshotDelay = 50ms;

    std::optional<SharedPreferences> slot(std::in_place, &player, Json::object());
    auto pending = operation(*slot);
    slot.reset();
    // Another facade now lives where the first one was.
    slot.emplace(&player, Json::parse(R"({"marker":1})"));
    EXPECT_TRUE(expectValue(std::move(pending)));
    EXPECT_EQ(slot->get("marker"), Json(1));
    EXPECT_FALSE(slot->get("k"));
    EXPECT_FALSE(slot->get("gone"));
  }
}

}  // namespace
}  // namespace vorn
