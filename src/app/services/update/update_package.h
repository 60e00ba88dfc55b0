#pragma once

#include <QByteArrayView>
#include <QString>
#include <QtGlobal>
#include <optional>

#include "app/services/update/update_download_settings.h"

// What an update package is, told from its first bytes and its name.
namespace vorn::update_package {

inline const QString kExe = QStringLiteral(".exe");
inline const QString kMsi = QStringLiteral(".msi");

// ".exe" for the executable header "MZ", ".msi" for the compound-file signature, else none.
std::optional<QString> extensionFromHeader(QByteArrayView head);

// ".msi" or ".exe" when the path ends so (any letter case), else "".
QString extensionOfName(const QString& path);

// The kind of a package of `size` bytes starting with `head`; fails with StateError
// "安装包文件不完整" below the minimum, "安装包超过大小限制" above the maximum and
// "下载内容不是有效的 Windows 安装包" for an unknown kind.
QString validate(qint64 size, QByteArrayView head, const UpdateDownloadSettings& limits);

// The same for a file on disk (its size and first 8 bytes).
QString validateFile(const QString& path, const UpdateDownloadSettings& limits);

}  // namespace vorn::update_package
