#pragma once

#include <QString>

#include "platform/folders/standard_folders.h"

namespace vorn {

class NetworkImageCache;

// The window's caches of network images, as the clear-cache action empties them.
class ImageCaches {
 public:
  virtual ~ImageCaches() = default;
  // The folder of the on-disk cache (may not exist yet).
  virtual QString diskFolder() const = 0;
  // Drops every image kept in memory, also those shown now (they load again when drawn).
  virtual void clearMemory() = 0;
};

// The window's image caches: the on-disk cache is the folder "image_cache" of
// the application-support folder (nothing writes it today; a clear empties
// whatever an earlier version left there), and the memory is the window's
// NetworkImageCache.
class WindowImageCaches : public ImageCaches {
 public:
  static inline const QString kFolderName = QStringLiteral("image_cache");

  // `memory` must outlive this object.
  WindowImageCaches(const platform::StandardFolders& folders, NetworkImageCache& memory);
  QString diskFolder() const override { return folder_; }
  void clearMemory() override;

 private:
  QString folder_;
  NetworkImageCache& memory_;
};

}  // namespace vorn
