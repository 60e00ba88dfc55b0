#include "app/services/cache/cache_service.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "app/services/cache/image_caches.h"
#include "app/services/cache/network_image_cache.h"
#include "support/task_outcome.h"

namespace vorn {
namespace {

class CountingImageCaches : public WindowImageCaches {
 public:
  explicit CountingImageCaches(const platform::StandardFolders& folders)
      : WindowImageCaches(folders, memory) {}
  void clearMemory() override { ++memoryClears; }
  int memoryClears = 0;

 private:
  NetworkImageCache memory;
};

void writeFile(const QString& path) {
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("x");
}

class CacheServiceTest : public ::testing::Test {
 protected:
  QTemporaryDir root;
  platform::StandardFolders folders = platform::StandardFolders::under(root.path());
  CountingImageCaches images{folders};
  CacheService cache{folders, images};

  QString temp(const QString& name) const { return QDir(folders.temporary).filePath(name); }
};

TEST_F(CacheServiceTest, NothingPresentIsCleared) {
  const CacheClearResult result = testing::expectValue(cache.clear());
  EXPECT_TRUE(result.imageCacheCleared);
  EXPECT_TRUE(result.updateCacheCleared);
  EXPECT_EQ(images.memoryClears, 1);
}

TEST_F(CacheServiceTest, RemovesUpdateFoldersAndImagesOnly) {
  writeFile(temp("vorn-update/a.exe"));
  writeFile(temp("vorn-update-Ab12/sub/vorn-update.exe"));
  writeFile(temp("vorn-updates/keep.txt"));   // another name
  writeFile(temp("vorn-update-file"));        // a file, not a folder
  writeFile(QDir(images.diskFolder()).filePath("1/cached.png"));
  writeFile(QDir(folders.applicationSupport).filePath("preferences.json"));

  const CacheClearResult result = testing::expectValue(cache.clear());
  EXPECT_TRUE(result.imageCacheCleared);
  EXPECT_TRUE(result.updateCacheCleared);
  EXPECT_FALSE(QFileInfo::exists(temp("vorn-update")));
  EXPECT_FALSE(QFileInfo::exists(temp("vorn-update-Ab12")));
  EXPECT_TRUE(QFileInfo::exists(temp("vorn-updates/keep.txt")));
  EXPECT_TRUE(QFileInfo::exists(temp("vorn-update-file")));
  EXPECT_TRUE(QDir(images.diskFolder()).isEmpty());
  EXPECT_TRUE(QFileInfo::exists(QDir(folders.applicationSupport).filePath("preferences.json")));
}

#if !defined(Q_OS_WIN)
TEST_F(CacheServiceTest, ALinkGoesButNotWhatItPointsTo) {
  const QString target = QDir(root.path()).filePath("elsewhere");
  writeFile(QDir(target).filePath("precious.txt"));
  QDir().mkpath(folders.temporary);
  ASSERT_TRUE(QFile::link(target, temp("vorn-update-x")));
  QDir().mkpath(images.diskFolder());
  ASSERT_TRUE(QFile::link(target, QDir(images.diskFolder()).filePath("link")));

  const CacheClearResult result = testing::expectValue(cache.clear());
  EXPECT_TRUE(result.updateCacheCleared);
  EXPECT_TRUE(result.imageCacheCleared);
  EXPECT_FALSE(QFileInfo(temp("vorn-update-x")).isSymLink());
  EXPECT_FALSE(QFileInfo::exists(temp("vorn-update-x")));
  EXPECT_TRUE(QFileInfo::exists(QDir(target).filePath("precious.txt")));
}
#endif

}  // namespace
}  // namespace vorn
