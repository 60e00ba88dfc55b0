#pragma once

#include <QString>

#include "platform/folders/standard_folders.h"

namespace vorn {

// The window's caches of network images, as the clear-cache action empties them.
class ImageCaches {
 public:
  virtual ~ImageCaches() = default;
  // The folder of the on-disk cache (may not exist yet).
  virtual QString diskFolder() const = 0;
  // Drops every image kept in memory, also those shown now (they load again when drawn).
  virtual void clearMemory() = 0;
};

// Stand-in until the window's image loader exists: the on-disk cache is the folder
// "image_cache" of the application-support folder, and nothing is kept in memory.
class StandInImageCaches : public ImageCaches {
 public:
  static inline const QString kFolderName = QStringLiteral("image_cache");

  explicit StandInImageCaches(const platform::StandardFolders& folders);
  QString diskFolder() const override { return folder_; }
  void clearMemory() override {}

 private:
  QString folder_;
};

}  // namespace vorn
