#pragma once

#include <qcoro/qcorotask.h>

#include <QString>

#include "app/services/cache/cache_clear_result.h"
#include "platform/async/lifetime_guard.h"
#include "platform/folders/standard_folders.h"

namespace vorn {

class ImageCaches;

// The clear-cache action: empties the image caches and removes the update downloads, and
// touches nothing else. One per window (its in-memory images are the window's).
class CacheService {
 public:
  // `images` must outlive the service.
  CacheService(platform::StandardFolders folders, ImageCaches& images);

  // Three independent steps: on-disk images, update folders (off the event loop), in-memory
  // images. Never fails.
  QCoro::Task<CacheClearResult> clear();

  // Empties `folder` (a missing one is empty); false when something stays.
  static bool emptyFolder(const QString& folder);
  // Removes "vorn-update" and every "vorn-update-…" in `temporary`: a real folder owned by
  // this user with its contents, a symbolic link as a link (never what it points to); other
  // entries are left alone. False when listing or removing failed.
  static bool removeUpdateFolders(const QString& temporary);

 private:
  platform::StandardFolders folders_;
  ImageCaches& images_;
  platform::LifetimeGuard lifetime_;
};

}  // namespace vorn
