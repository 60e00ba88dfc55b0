#include "app/services/cache/cache_service.h"

#include <QDir>
#include <filesystem>
#include <system_error>

#include "app/services/cache/image_caches.h"
#include "app/services/cache/network_image_cache.h"
#include "app/utils/file_system_path.h"
#include "platform/async/worker.h"

#if !defined(Q_OS_WIN)
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vorn {
namespace {

namespace fs = std::filesystem;

bool isUpdateFolderName(const QString& name) {
  return name == QStringLiteral("vorn-update") || name.startsWith(QStringLiteral("vorn-update-"));
}

// A folder itself (not a link to one) that belongs to the running user.
bool isOwnRealFolder(const fs::path& path) {
#if defined(Q_OS_WIN)
  std::error_code error;
  return fs::symlink_status(path, error).type() == fs::file_type::directory;
#else
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return false;
  return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid();
#endif
}

}  // namespace

WindowImageCaches::WindowImageCaches(const platform::StandardFolders& folders,
                                     NetworkImageCache& memory)
    : folder_(QDir(folders.applicationSupport).filePath(kFolderName)), memory_(memory) {}

void WindowImageCaches::clearMemory() { memory_.clear(); }

CacheService::CacheService(platform::StandardFolders folders, ImageCaches& images)
    : folders_(std::move(folders)), images_(images) {}

bool CacheService::emptyFolder(const QString& folder) {
  std::error_code error;
  const fs::path root = toFileSystemPath(folder);
  if (!fs::exists(fs::symlink_status(root, error))) return true;
  if (fs::is_symlink(fs::symlink_status(root, error))) return false;
  for (fs::directory_iterator entry(root, error), end; !error && entry != end;
       entry.increment(error)) {
    std::error_code removal;
    fs::remove_all(entry->path(), removal);  // links are removed, not followed
    if (removal) return false;
  }
  return !error;
}

bool CacheService::removeUpdateFolders(const QString& temporary) {
  std::error_code error;
  const fs::path root = toFileSystemPath(temporary);
  if (!fs::exists(root, error)) return !error;
  bool removedAll = true;
  for (fs::directory_iterator entry(root, error), end; !error && entry != end;
       entry.increment(error)) {
    if (!isUpdateFolderName(fromFileSystemPath(entry->path().filename()))) continue;
    std::error_code removal;
    const fs::file_status status = entry->symlink_status(removal);
    if (fs::is_symlink(status)) {
      fs::remove(entry->path(), removal);
    } else if (isOwnRealFolder(entry->path())) {
      fs::remove_all(entry->path(), removal);
    }
    if (removal) removedAll = false;
  }
  return removedAll && !error;
}

QCoro::Task<CacheClearResult> CacheService::clear() {
  const platform::AliveToken alive = lifetime_.token();
  const QString diskFolder = images_.diskFolder();
  const QString temporary = folders_.temporary;
  CacheClearResult result;
  const auto emptyDisk = [diskFolder] { return emptyFolder(diskFolder); };
  try {
    result.imageCacheCleared = co_await platform::runOnWorker(emptyDisk);
  } catch (...) {
    result.imageCacheCleared = false;
  }
  const auto removeUpdates = [temporary] { return removeUpdateFolders(temporary); };
  try {
    result.updateCacheCleared = co_await platform::runOnWorker(removeUpdates);
  } catch (...) {
    result.updateCacheCleared = false;
  }
  if (alive) images_.clearMemory();
  co_return result;
}

}  // namespace vorn
