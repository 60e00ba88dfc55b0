#pragma once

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

// Packs the files into a zip archive at `destination` and gives its size.
// The files are first copied into `workingFolder` (created, and removed
// afterwards whatever happens), so lines appended meanwhile do not change what
// is packed. The archive is written to a temporary file beside `destination`
// and renamed over it only once complete: on failure a file that stood at
// `destination` is left as it was. Fails with Error.
std::int64_t writeDiagnosticArchive(const std::vector<DiagnosticFile>& files,
                                    const QString& workingFolder, const QString& destination);

}  // namespace vorn
