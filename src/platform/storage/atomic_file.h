#pragma once

#include <QByteArrayView>
#include <QString>

// File operations for data that must never be left half written. Failures
// throw Error with the path and the system's error text.
namespace vorn::platform {

// Creates the folder that holds filePath, with its parents, when missing.
void createParentFolder(const QString& filePath);

// Replaces the file at path with bytes: a temporary file in the same folder is
// written, flushed to disk and renamed over path, so path always holds either
// the old or the new content, also after a crash. The file gets mode 0600
// (owner read and write only), whatever mode an earlier file had. On failure
// the temporary file is removed and path is untouched.
void replaceFileAtomically(const QString& path, QByteArrayView bytes);

// Removes what replaceFileAtomically(path, …) calls that were killed between
// creating their temporary file and renaming it left beside path: plain files
// named "<file name>.tmp-" and six letters or digits. Nothing else is touched,
// and failures are ignored. Call it only while no replacement of path runs
// (at start-up), or it would take a running one's temporary file away.
void removeLeftoverReplacements(const QString& path);

// Renames from to to; fails instead of replacing an existing file at to.
void renameWithoutReplacing(const QString& from, const QString& to);

}  // namespace vorn::platform
