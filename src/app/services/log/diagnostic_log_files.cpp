#include "app/services/log/diagnostic_log_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>

#include "app/utils/file_system_path.h"
#include "platform/core/errors.h"

namespace vorn {

namespace {

// A copy of one process-wide pattern: no thread_local (see log_masking.cpp).
QRegularExpression logFileNamePattern() {
  static const QRegularExpression pattern(
      QStringLiteral(R"(^zelk-([0-9]{4}-[0-9]{2}-[0-9]{2})\.log(?:\.([0-9]+))?$)"));
  return pattern;
}

std::optional<std::int64_t> fileSize(const QString& path) {
  std::error_code error;
  const auto size = std::filesystem::file_size(toFileSystemPath(path), error);
  if (error) return std::nullopt;
  return static_cast<std::int64_t>(size);
}

[[noreturn]] void fail(const QString& what, const QString& path, const std::error_code& error) {
  throw platform::Error(what + QStringLiteral(" ") + path + QStringLiteral(": ") +
                        QString::fromStdString(error.message()));
}

}  // namespace

QString diagnosticLogFolder(const platform::StandardFolders& folders) {
  return folders.applicationSupport + QStringLiteral("/logs");
}

QString diagnosticLogFilePath(const QString& folder, const QString& localDate) {
  return folder + QStringLiteral("/zelk-") + localDate + QStringLiteral(".log");
}

QString diagnosticLogLockPath(const QString& folder) {
  return folder + QStringLiteral("/zelk-logs.lock");
}

bool isDiagnosticLogFileName(const QString& name) {
  return logFileNamePattern().match(name).hasMatch();
}

QString diagnosticLogSortKey(const QString& name) {
  const auto match = logFileNamePattern().match(name);
  if (!match.hasMatch()) return name;
  const QString part = match.captured(2);
  bool ok = true;
  // A part number beyond six digits sorts like the oldest possible part.
  const qint64 n = part.isEmpty() ? 0 : std::min<qint64>(part.toLongLong(&ok), 999'999);
  const qint64 rank = 999'999 - (ok ? n : 999'999);
  return match.captured(1) + QLatin1Char('-') +
         QString::number(rank).rightJustified(6, QLatin1Char('0'));
}

QStringList listDiagnosticLogFiles(const QString& folder) {
  std::error_code error;
  std::filesystem::directory_iterator entries(toFileSystemPath(folder), error);
  QStringList files;
  for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
    std::error_code statusError;
    if (!std::filesystem::is_regular_file(entries->symlink_status(statusError))) continue;
    const QString name = fromFileSystemPath(entries->path().filename());
    if (isDiagnosticLogFileName(name)) files.append(folder + QLatin1Char('/') + name);
  }
  if (error) fail(QStringLiteral("Cannot list the folder"), folder, error);
  return files;
}

void pruneDiagnosticLogFiles(const QString& folder) {
  QStringList files = listDiagnosticLogFiles(folder);
  std::sort(files.begin(), files.end(), [](const QString& a, const QString& b) {
    return diagnosticLogSortKey(QFileInfo(a).fileName()) >
           diagnosticLogSortKey(QFileInfo(b).fileName());
  });
  std::int64_t total = 0;
  for (int index = 0; index < files.size(); ++index) {
    const QString& path = files[index];
    if (index >= kDiagnosticLogKeptFiles) {
      QFile::remove(path);
      continue;
    }
    const auto size = fileSize(path);
    if (!size) {
      QFile::remove(path);
      continue;
    }
    total += *size;
    if (total > kDiagnosticLogTotalBytes) QFile::remove(path);
  }
}

void rotateDiagnosticLogIfNeeded(const QString& logPath, const QString& folder) {
  std::error_code error;
  const auto size = std::filesystem::file_size(toFileSystemPath(logPath), error);
  if (error) fail(QStringLiteral("Cannot read the size of"), logPath, error);
  if (static_cast<std::int64_t>(size) <= kDiagnosticLogRotationBytes) return;

  const QString earlierPart = logPath + QStringLiteral(".1");
  std::filesystem::remove(toFileSystemPath(earlierPart), error);
  if (error) fail(QStringLiteral("Cannot delete"), earlierPart, error);
  std::filesystem::rename(toFileSystemPath(logPath), toFileSystemPath(earlierPart), error);
  if (error) fail(QStringLiteral("Cannot rename"), logPath, error);
  pruneDiagnosticLogFiles(folder);
}

}  // namespace vorn
