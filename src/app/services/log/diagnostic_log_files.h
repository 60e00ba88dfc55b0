#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

#include "platform/folders/standard_folders.h"

namespace vorn {

// The diagnostic log's files: "zelk-YYYY-MM-DD.log" per local day in the
// folder "logs" of the application-support folder, at most one earlier part
// "….log.1" per day, and the lock file "zelk-logs.lock" shared by all windows.
inline constexpr std::int64_t kDiagnosticLogRotationBytes = 2'097'152;
inline constexpr int kDiagnosticLogKeptFiles = 7;
inline constexpr std::int64_t kDiagnosticLogTotalBytes = 20'971'520;

QString diagnosticLogFolder(const platform::StandardFolders& folders);
QString diagnosticLogFilePath(const QString& folder, const QString& localDate);
QString diagnosticLogLockPath(const QString& folder);

// "zelk-" + YYYY-MM-DD + ".log", optionally + "." + digits; letter case counts.
bool isDiagnosticLogFileName(const QString& name);

// Orders log files newest first when sorted greatest first: the date, "-" and
// 999999 - n (at least 6 digits) for "….log.n" (n = 0 for the current file).
QString diagnosticLogSortKey(const QString& name);

// The log files (plain files, not links) directly in the folder, full paths.
// Fails with Error when the folder cannot be listed.
QStringList listDiagnosticLogFiles(const QString& folder);

// Keeps the newest files by key: at most 7, together at most 20 MiB. A file
// whose size cannot be read is deleted; failed deletes are ignored. Fails with
// Error only when the folder cannot be listed.
void pruneDiagnosticLogFiles(const QString& folder);

// When the log file is now larger than 2 MiB, it becomes "….log.1" (replacing
// an earlier one) and the folder is pruned. Fails with Error when the size
// cannot be read or the old part cannot be deleted or the file renamed.
void rotateDiagnosticLogIfNeeded(const QString& logPath, const QString& folder);

}  // namespace vorn
