#pragma once

// Support folders the single-instance lock cannot be taken in, below a root
// that holds what blocks each of them, with the system's reason.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>

namespace vorn::host {

struct UnusableLockFolder {
  const char* label;
  const char* folder;  // below the root
  int error;           // the system's reason
};

inline constexpr UnusableLockFolder kUnusableLockFolders[] = {
    {"the folder is a plain file", "file", ENOTDIR},
    {"the folder would lie below a plain file", "file/support", ENOTDIR},
    {"a folder stands where the lock file goes", "taken", EISDIR},
};

// Puts into the root what blocks those folders: the plain file "file" and a
// folder where the lock file of "taken" goes.
inline void placeLockBlockers(const QTemporaryDir& root) {
  QFile blocker(root.filePath("file"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  ASSERT_TRUE(QDir(root.path()).mkpath("taken/vorn_desktop.lock"));
}

}  // namespace vorn::host
