#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

#include "platform/core/json_fwd.h"

namespace vorn {

// The splash image cache on disk: the folder "vorn-splash" with the metadata "pc_splash.json"
// and the image "pc_splash_<sha256>.image". Plain file functions, safe on a worker.
struct SplashCachePaths {
  QString folder;
  QString metadata;

  static SplashCachePaths in(const QString& applicationSupport);
  QString file(const QString& name) const;
};

namespace splash_cache {

inline constexpr qint64 kMaxImageBytes = 25 * 1024 * 1024;

// PNG, JPEG, GIF, WebP or BMP of at most 25 MiB.
bool isSupportedImage(const QByteArray& bytes);
QString sha256Hex(const QByteArray& bytes);

// Resolves what an interrupted switch left: a backup of the metadata is put back unless the
// current metadata and its image are whole; temporary metadata and images are deleted.
void recover(const SplashCachePaths& paths);
// The metadata object; empty when missing or unreadable.
vorn::Json readMetadata(const SplashCachePaths& paths);
// The image the metadata names when "image_file" is a bare file name, else "pc_splash.image".
QString imagePathFor(const SplashCachePaths& paths, const vorn::Json& metadata);
// The cached image of exactly this address, when whole and of a supported kind.
std::optional<QByteArray> readCachedForUrl(const SplashCachePaths& paths, const QString& url);
// Stores `bytes` under the new metadata; the old state stays whole until the metadata is
// replaced in one step, then unreferenced images go. Fails with Error.
void replace(const SplashCachePaths& paths, const QByteArray& bytes, const vorn::Json& metadata);

}  // namespace splash_cache
}  // namespace vorn
