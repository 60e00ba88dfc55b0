#include "app/services/announcement/splash_cache.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "app/utils/json_text.h"
#include "platform/core/errors.h"
#include "platform/core/json.h"
#include "platform/core/json_parse.h"
#include "platform/storage/atomic_file.h"

namespace vorn {
namespace {

const QString kFolderName = QStringLiteral("vorn-splash");
const QString kMetadataName = QStringLiteral("pc_splash.json");
const QString kFallbackImage = QStringLiteral("pc_splash.image");

QString backupOf(const SplashCachePaths& paths) { return paths.metadata + ".bak"; }
QString temporaryOf(const QString& path) { return path + ".tmp"; }

bool startsWith(const QByteArray& bytes, QByteArrayView prefix) { return bytes.startsWith(prefix); }

QString splashText(const Json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end()) return {};
  return jsonTextForm(*found).value_or(QString());
}

bool isReferencedImageName(const QString& name) {
  return name == kFallbackImage ||
         (name.startsWith(QStringLiteral("pc_splash_")) && name.endsWith(QStringLiteral(".image")));
}

void removeIfPresent(const QString& path) {
  if (QFileInfo::exists(path) && !QFile::remove(path)) {
    throw platform::Error(QStringLiteral("cannot remove %1").arg(path));
  }
}

void renameOver(const QString& from, const QString& to) {
  removeIfPresent(to);
  if (!QFile::rename(from, to)) {
    throw platform::Error(QStringLiteral("cannot rename %1 to %2").arg(from, to));
  }
}

void writeFlushed(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() ||
      !file.flush()) {
    throw platform::Error(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
  }
}

void removeUnusedImages(const SplashCachePaths& paths, const QString& keep) {
  const QDir folder(paths.folder);
  for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden)) {
    if (isReferencedImageName(name) && name != keep) QFile::remove(folder.filePath(name));
  }
}

}  // namespace

SplashCachePaths SplashCachePaths::in(const QString& applicationSupport) {
  const QString folder = QDir(applicationSupport).filePath(kFolderName);
  return {folder, QDir(folder).filePath(kMetadataName)};
}

QString SplashCachePaths::file(const QString& name) const { return QDir(folder).filePath(name); }

namespace splash_cache {

bool isSupportedImage(const QByteArray& bytes) {
  if (bytes.isEmpty() || bytes.size() > kMaxImageBytes) return false;
  if (startsWith(bytes, QByteArrayView("\x89PNG\r\n\x1A\n", 8))) return true;
  if (startsWith(bytes, QByteArrayView("\xFF\xD8\xFF", 3))) return true;
  if (startsWith(bytes, "GIF87a") || startsWith(bytes, "GIF89a")) return true;
  if (bytes.size() >= 12 && startsWith(bytes, "RIFF") && bytes.mid(8, 4) == "WEBP") return true;
  return startsWith(bytes, "BM");
}

QString sha256Hex(const QByteArray& bytes) {
  return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

Json readMetadata(const SplashCachePaths& paths) {
  QFile file(paths.metadata);
  if (!file.open(QIODevice::ReadOnly)) return Json::object();
  std::optional<Json> value = tryParseJson(byteView(file.readAll()));
  return value && value->is_object() ? std::move(*value) : Json::object();
}

QString imagePathFor(const SplashCachePaths& paths, const Json& metadata) {
  const QString name = splashText(metadata, "image_file");
  const bool bare = !name.isEmpty() && !name.contains('/') && !name.contains('\\') &&
                    name != QStringLiteral(".") && name != QStringLiteral("..") &&
                    QFileInfo(paths.file(name)).fileName() == name;
  return paths.file(bare ? name : kFallbackImage);
}

void recover(const SplashCachePaths& paths) {
  if (!QFileInfo(paths.folder).isDir()) return;
  const QString backup = backupOf(paths);
  if (QFileInfo::exists(backup)) {
    const Json current = readMetadata(paths);
    if (!current.empty() && QFileInfo::exists(imagePathFor(paths, current))) {
      removeIfPresent(backup);
    } else {
      renameOver(backup, paths.metadata);
    }
  }
  removeIfPresent(temporaryOf(paths.metadata));
  const QDir folder(paths.folder);
  // Leftovers of an atomic replacement of the metadata, and images being written.
  for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden)) {
    if (name.endsWith(QStringLiteral(".image.tmp")) ||
        name.startsWith(kMetadataName + QStringLiteral(".tmp-"))) {
      QFile::remove(folder.filePath(name));
    }
  }
}

std::optional<QByteArray> readCachedForUrl(const SplashCachePaths& paths, const QString& url) {
  const Json metadata = readMetadata(paths);
  if (splashText(metadata, "url") != url) return std::nullopt;
  QFile image(imagePathFor(paths, metadata));
  if (!image.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray bytes = image.read(kMaxImageBytes + 1);
  if (!isSupportedImage(bytes)) return std::nullopt;
  const auto digest = metadata.find("sha256");
  if (digest != metadata.end() && digest->is_string() && !digest->get<std::string>().empty() &&
      sha256Hex(bytes) != QString::fromStdString(digest->get<std::string>())) {
    return std::nullopt;
  }
  return bytes;
}

void replace(const SplashCachePaths& paths, const QByteArray& bytes, const Json& metadata) {
  if (!QDir().mkpath(paths.folder)) {
    throw platform::Error(QStringLiteral("cannot create %1").arg(paths.folder));
  }
  const QString imagePath = imagePathFor(paths, metadata);
  const QString imageTemporary = temporaryOf(imagePath);
  removeIfPresent(imageTemporary);
  writeFlushed(imageTemporary, bytes);
  if (QFileInfo::exists(imagePath)) {
    QFile::remove(imageTemporary);  // same digest, same content
  } else {
    renameOver(imageTemporary, imagePath);
  }
  // One atomic step from the old metadata to the new: a crash leaves either whole.
  platform::replaceFileAtomically(paths.metadata, QByteArray::fromStdString(metadata.dump()));
  removeIfPresent(backupOf(paths));
  removeUnusedImages(paths, QFileInfo(imagePath).fileName());
}

}  // namespace splash_cache
}  // namespace vorn
