// The Windows branches of the storage layer: file locks between processes
// (LockFileEx), the atomic replacement of a file that a reader holds open, and
// what the preference store reads as a store.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <functional>
#include <thread>

#include "platform/core/errors.h"
#include "platform/storage/atomic_file.h"
#include "platform/storage/file_lock.h"
#include "platform/storage/file_lock_guard.h"
#include "platform/storage/json_preference_file.h"
#include "windows_test_support.h"

namespace vorn::platform {
namespace {

QByteArray readAll(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return "<unreadable>";
  return file.readAll();
}

TEST(WindowsFileLock, ExcludesAnotherProcessUntilItLetsGo) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString path = folder.filePath(QStringLiteral("locks/preferences.lock"));

  QProcess holder;
  test::startHelper(holder, test::kHoldLockRole, path);
  ASSERT_EQ(test::readHelperLine(holder), QStringLiteral("locked"));
  EXPECT_FALSE(FileLock::tryAcquire(path).holdsLock());

  holder.closeWriteChannel();
  ASSERT_TRUE(test::helperEnded(holder, 30000));
  FileLockGuard mine = FileLock::tryAcquire(path);
  EXPECT_TRUE(mine.holdsLock());

  // And the other way round: our lock keeps the other process out.
  QProcess second;
  test::startHelper(second, test::kHoldLockRole, path);
  EXPECT_EQ(test::readHelperLine(second), QStringLiteral("busy"));
  second.closeWriteChannel();
  EXPECT_TRUE(test::helperEnded(second, 30000));
}

TEST(WindowsFileLock, TwoHandlesOfOneProcessExcludeEachOther) {
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("one.lock"));
  FileLockGuard first = FileLock::tryAcquire(path);
  ASSERT_TRUE(first.holdsLock());
  EXPECT_FALSE(FileLock::tryAcquire(path).holdsLock());
  first = FileLockGuard();
  EXPECT_TRUE(FileLock::tryAcquire(path).holdsLock());
}

TEST(WindowsAtomicReplace, WaitsForAReaderThatHoldsTheFileForAMoment) {
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("data/settings.json"));
  replaceFileAtomically(path, "old");
  // A reader (QFile: no delete sharing, so the file cannot be replaced while
  // it is open) that lets go shortly, as another window's read does.
  auto* reader = new QFile(path);
  ASSERT_TRUE(reader->open(QIODevice::ReadOnly));
  std::thread closer([reader] {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    reader->close();
  });

  replaceFileAtomically(path, "new");
  closer.join();
  delete reader;

  EXPECT_EQ(readAll(path), QByteArray("new"));
  EXPECT_EQ(QDir(folder.filePath(QStringLiteral("data"))).entryList(QDir::Files),
            QStringList{QStringLiteral("settings.json")});
}

TEST(WindowsAtomicReplace, AReaderThatNeverLetsGoKeepsTheOldContent) {
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("settings.json"));
  replaceFileAtomically(path, "old");
  QFile reader(path);
  ASSERT_TRUE(reader.open(QIODevice::ReadOnly));

  EXPECT_THROW(replaceFileAtomically(path, "new"), Error);

  EXPECT_EQ(reader.readAll(), QByteArray("old"));
  reader.close();
  EXPECT_EQ(readAll(path), QByteArray("old"));
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{QStringLiteral("settings.json")});
}

TEST(WindowsAtomicReplace, RenameWithoutReplacingRefusesAnExistingTarget) {
  QTemporaryDir folder;
  const QString from = folder.filePath(QStringLiteral("a"));
  const QString to = folder.filePath(QStringLiteral("b"));
  replaceFileAtomically(from, "a");
  replaceFileAtomically(to, "b");
  EXPECT_THROW(renameWithoutReplacing(from, to), Error);
  EXPECT_EQ(readAll(to), QByteArray("b"));
  QFile::remove(to);
  renameWithoutReplacing(from, to);
  EXPECT_EQ(readAll(to), QByteArray("a"));
}

// Only a regular file of a store's size is read: a folder or a larger file is
// corrupt, found without reading it; a store loads.
TEST(WindowsPreferenceFile, OnlyARegularFileOfAStoresSizeIsRead) {
  QTemporaryDir folder;
  struct Case {
    const char* what;
    std::function<bool(const QString& path)> make;
    PreferenceFileLoad::State state;
  };
  const Case cases[] = {
      {"a folder", [](const QString& path) { return QDir().mkdir(path); },
       PreferenceFileLoad::State::NotAStore},
      {"a file one byte past the largest store",
       [](const QString& path) {
         QFile file(path);
         return file.open(QIODevice::WriteOnly) && file.resize(kMaxPreferenceFileBytes + 1);
       },
       PreferenceFileLoad::State::NotAStore},
      {"a store",
       [](const QString& path) {
         QFile file(path);
         return file.open(QIODevice::WriteOnly) && file.write(R"({"kept":"yes"})") > 0;
       },
       PreferenceFileLoad::State::Loaded},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString path = folder.filePath(QStringLiteral("prefs-%1.json").arg(index++));
    ASSERT_TRUE(c.make(path));
    JsonPreferenceFile file(path);
    const PreferenceFileLoad load = file.load();
    EXPECT_EQ(load.state, c.state);
    EXPECT_EQ(load.corrupt(), c.state != PreferenceFileLoad::State::Loaded);
    EXPECT_TRUE(load.rawBytes.isEmpty());
    if (c.state == PreferenceFileLoad::State::Loaded) EXPECT_EQ(file.get("kept"), vorn::Json("yes"));
  }
}

}  // namespace
}  // namespace vorn::platform
