#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <vector>

namespace vorn {

// A file that goes into the diagnostic archive, and its name there.
struct DiagnosticFile {
  QString path;
  QString archiveName;  // the file name for a log file, "crashes/<name>" for a crash dump
};

// The log files of the log folder, then, when the crash folder exists, its
// plain files ending in ".dmp" in any letter case; all sorted by full path.
// Fails with Error when a folder cannot be listed.
std::vector<DiagnosticFile> collectDiagnosticFiles(const QString& logFolder,
                                                   const QString& crashFolder);

// A copy of one file in the working folder, with the original's time.
struct StagedDiagnosticFile {
  QString path;
  QString archiveName;
  QDateTime modified;
};

// Copies the files into `workingFolder` (created), so lines appended later do
// not change what is packed. Fails with Error, removing the folder again,
// when there is no file or a copy fails.
std::vector<StagedDiagnosticFile> stageDiagnosticFiles(const std::vector<DiagnosticFile>& files,
                                                       const QString& workingFolder);

// Packs the copies into a zip archive at `destination` and gives its size;
// the working folder is removed afterwards whatever happens. The archive is
// written to a temporary file beside `destination` and renamed over it only
// once complete: on failure a file that stood at `destination` is left as it
// was. Fails with Error.
std::int64_t packDiagnosticArchive(const std::vector<StagedDiagnosticFile>& staged,
                                   const QString& workingFolder, const QString& destination);

}  // namespace vorn
