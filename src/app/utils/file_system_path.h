#pragma once

#include <QFile>
#include <QString>
#include <filesystem>

namespace vorn {

// std::filesystem paths for Qt path texts, for the calls Qt does not report
// errors for (sizes, listings, renames over an existing file).
inline std::filesystem::path toFileSystemPath(const QString& path) {
#if defined(Q_OS_WIN)
  return std::filesystem::path(path.toStdWString());
#else
  return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

inline QString fromFileSystemPath(const std::filesystem::path& path) {
#if defined(Q_OS_WIN)
  return QString::fromStdWString(path.native());
#else
  return QFile::decodeName(QByteArray::fromStdString(path.native()));
#endif
}

}  // namespace vorn
