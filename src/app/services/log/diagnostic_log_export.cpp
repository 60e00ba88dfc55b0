#include "app/services/log/diagnostic_log_export.h"

#include <zip.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>

#include "app/services/log/diagnostic_log_files.h"
#include "app/utils/file_system_path.h"
#include "platform/core/errors.h"

namespace vorn {

namespace {

using platform::Error;

QByteArray zipPath(const QString& path) {
#if defined(Q_OS_WIN)
  return path.toUtf8();
#else
  return QFile::encodeName(path);
#endif
}

QStringList crashDumps(const QString& crashFolder) {
  QStringList dumps;
  if (crashFolder.isEmpty() || !QFileInfo(crashFolder).isDir()) return dumps;
  std::error_code error;
  std::filesystem::directory_iterator entries(toFileSystemPath(crashFolder), error);
  for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
    std::error_code statusError;
    if (!std::filesystem::is_regular_file(entries->symlink_status(statusError))) continue;
    const QString name = fromFileSystemPath(entries->path().filename());
    if (name.endsWith(QStringLiteral(".dmp"), Qt::CaseInsensitive)) {
      dumps.append(crashFolder + QLatin1Char('/') + name);
    }
  }
  if (error) {
    throw Error(QStringLiteral("Cannot list the folder ") + crashFolder + QStringLiteral(": ") +
                QString::fromStdString(error.message()));
  }
  return dumps;
}

using StagedFile = StagedDiagnosticFile;

std::vector<StagedFile> copyInto(const std::vector<DiagnosticFile>& files,
                                 const QString& workingFolder) {
  std::vector<StagedFile> staged;
  for (const DiagnosticFile& file : files) {
    const QString copy = workingFolder + QLatin1Char('/') + file.archiveName;
    if (!QDir().mkpath(QFileInfo(copy).absolutePath())) {
      throw Error(QStringLiteral("Cannot create the folder for ") + copy);
    }
    QFile source(file.path);
    const QDateTime modified = QFileInfo(file.path).lastModified();
    if (!source.copy(copy)) {
      throw Error(QStringLiteral("Cannot copy ") + file.path + QStringLiteral(": ") +
                  source.errorString());
    }
    staged.push_back({copy, file.archiveName, modified});
  }
  return staged;
}

struct DiscardArchive {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ArchiveHandle = std::unique_ptr<zip_t, DiscardArchive>;

[[noreturn]] void failArchive(zip_t* archive, const QString& what) {
  throw Error(what + QStringLiteral(": ") + QString::fromUtf8(zip_strerror(archive)));
}

// Writes the zip to `path`, which must not exist yet.
void writeZip(const std::vector<StagedFile>& files, const QString& path) {
  int openError = 0;
  ArchiveHandle archive(zip_open(zipPath(path).constData(), ZIP_CREATE | ZIP_EXCL, &openError));
  if (!archive) {
    zip_error_t error;
    zip_error_init_with_code(&error, openError);
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    throw Error(QStringLiteral("Cannot create the archive ") + path + QStringLiteral(": ") + text);
  }
  for (const StagedFile& file : files) {
    zip_source_t* source = zip_source_file(archive.get(), zipPath(file.path).constData(), 0, -1);
    if (!source) failArchive(archive.get(), QStringLiteral("Cannot read ") + file.path);
    const zip_int64_t index = zip_file_add(archive.get(), file.archiveName.toUtf8().constData(),
                                           source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      zip_source_free(source);
      failArchive(archive.get(), QStringLiteral("Cannot add ") + file.archiveName);
    }
    if (file.modified.isValid()) {
      zip_file_set_mtime(archive.get(), static_cast<zip_uint64_t>(index),
                         static_cast<time_t>(file.modified.toSecsSinceEpoch()), 0);
    }
  }
  // zip_close writes everything; on success it also frees the handle.
  if (zip_close(archive.get()) != 0) {
    failArchive(archive.get(), QStringLiteral("Cannot write the archive ") + path);
  }
  (void)archive.release();
}

QString partialPathFor(const QString& destination) {
  return destination + QStringLiteral(".part-") +
         QString::number(QRandomGenerator::global()->generate64(), 16);
}

void replaceWith(const QString& partial, const QString& destination) {
  std::error_code error;
  std::filesystem::rename(toFileSystemPath(partial), toFileSystemPath(destination), error);
  if (error) {
    throw Error(QStringLiteral("Cannot replace ") + destination + QStringLiteral(": ") +
                QString::fromStdString(error.message()));
  }
}

struct RemoveFolder {
  QString path;
  ~RemoveFolder() { QDir(path).removeRecursively(); }
};

}  // namespace

std::vector<DiagnosticFile> collectDiagnosticFiles(const QString& logFolder,
                                                   const QString& crashFolder) {
  std::vector<DiagnosticFile> files;
  for (const QString& path : listDiagnosticLogFiles(logFolder)) {
    files.push_back({path, QFileInfo(path).fileName()});
  }
  for (const QString& path : crashDumps(crashFolder)) {
    files.push_back({path, QStringLiteral("crashes/") + QFileInfo(path).fileName()});
  }
  std::sort(files.begin(), files.end(),
            [](const DiagnosticFile& a, const DiagnosticFile& b) { return a.path < b.path; });
  return files;
}

std::vector<StagedDiagnosticFile> stageDiagnosticFiles(const std::vector<DiagnosticFile>& files,
                                                       const QString& workingFolder) {
  if (files.empty()) throw Error("There are no diagnostic files to export");
  if (!QDir().mkpath(workingFolder)) {
    throw Error(QStringLiteral("Cannot create the folder ") + workingFolder);
  }
  try {
    return copyInto(files, workingFolder);
  } catch (...) {
    QDir(workingFolder).removeRecursively();
    throw;
  }
}

std::int64_t packDiagnosticArchive(const std::vector<StagedDiagnosticFile>& staged,
                                   const QString& workingFolder, const QString& destination) {
  const RemoveFolder removeWorkingFolder{workingFolder};
  const QString partial = partialPathFor(destination);
  try {
    writeZip(staged, partial);
    replaceWith(partial, destination);
  } catch (...) {
    QFile::remove(partial);
    throw;
  }
  return QFileInfo(destination).size();
}

}  // namespace vorn
