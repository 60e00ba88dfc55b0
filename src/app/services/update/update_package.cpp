#include "app/services/update/update_package.h"

#include <QFile>

#include "platform/core/errors.h"

namespace vorn::update_package {
namespace {

constexpr char kCompoundFileSignature[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";

}  // namespace

std::optional<QString> extensionFromHeader(QByteArrayView head) {
  if (head.size() >= 2 && head[0] == 'M' && head[1] == 'Z') return kExe;
  if (head.size() >= 8 && head.first(8) == QByteArrayView(kCompoundFileSignature, 8)) return kMsi;
  return std::nullopt;
}

QString extensionOfName(const QString& path) {
  const QString lower = path.toLower();
  if (lower.endsWith(kMsi)) return kMsi;
  if (lower.endsWith(kExe)) return kExe;
  return {};
}

QString validate(qint64 size, QByteArrayView head, const UpdateDownloadSettings& limits) {
  if (size < limits.minPackageBytes) throw platform::StateError("安装包文件不完整");
  if (size > limits.maxPackageBytes) throw platform::StateError("安装包超过大小限制");
  const auto kind = extensionFromHeader(head);
  if (!kind) throw platform::StateError("下载内容不是有效的 Windows 安装包");
  return *kind;
}

QString validateFile(const QString& path, const UpdateDownloadSettings& limits) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    throw platform::Error(QStringLiteral("无法读取安装包: %1").arg(file.errorString()));
  }
  return validate(file.size(), file.read(8), limits);
}

}  // namespace vorn::update_package
