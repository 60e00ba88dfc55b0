#include "platform/storage/atomic_file.h"

#include <QFile>
#include <QFileInfo>
#include <filesystem>
#include <system_error>

#include "platform/core/errors.h"

#ifdef Q_OS_WIN
#include <windows.h>

#include <QDir>
#include <QSaveFile>
#include <QThread>
#include <optional>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#endif

namespace vorn::platform {
namespace {

std::filesystem::path fileSystemPath(const QString& path) {
#ifdef Q_OS_WIN
  return std::filesystem::path(path.toStdWString());
#else
  return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

[[noreturn]] void fail(const QString& action, const QString& systemText) {
  throw Error(QStringLiteral("%1: %2").arg(action, systemText));
}

#ifndef Q_OS_WIN

[[noreturn]] void failWithErrno(const QString& action, int error) {
  fail(action, qt_error_string(error));
}

void writeAll(int fd, QByteArrayView bytes) {
  const char* data = bytes.data();
  qsizetype left = bytes.size();
  while (left > 0) {
    const ssize_t written = ::write(fd, data, static_cast<size_t>(left));
    if (written < 0) {
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category());
    }
    data += written;
    left -= written;
  }
}

// Makes a finished rename durable. Best effort: the new content is already in
// place and complete, so a folder that cannot be synced (some file systems
// refuse fsync on folders) is no reason to report the write as failed.
void syncFolder(const QByteArray& folder) {
  const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

#endif

// The suffix that replaceFileAtomically adds to the target's name: mkostemp's
// six letters or digits on POSIX systems.
bool isReplacementSuffix(QStringView suffix) {
  constexpr QStringView kPrefix = u".tmp-";
  if (suffix.size() != kPrefix.size() + 6 || !suffix.startsWith(kPrefix)) return false;
  for (const QChar c : suffix.mid(kPrefix.size())) {
    const char16_t u = c.unicode();
    const bool alphanumeric =
        (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
    if (!alphanumeric) return false;
  }
  return true;
}

}  // namespace

void removeLeftoverReplacements(const QString& path) {
  const QFileInfo target(path);
  const QString name = target.fileName();
  std::error_code error;
  std::filesystem::directory_iterator entries(fileSystemPath(target.absolutePath()), error);
  for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
    std::error_code statusError;
    if (!std::filesystem::is_regular_file(entries->symlink_status(statusError))) continue;
#ifdef Q_OS_WIN
    const QString entryName = QString::fromStdWString(entries->path().filename().wstring());
#else
    const QString entryName = QFile::decodeName(entries->path().filename().c_str());
#endif
    if (entryName.startsWith(name) &&
        isReplacementSuffix(QStringView(entryName).mid(name.size()))) {
      std::error_code removeError;
      std::filesystem::remove(entries->path(), removeError);
    }
  }
}

void createParentFolder(const QString& filePath) {
  const QString folder = QFileInfo(filePath).absolutePath();
  std::error_code error;
  std::filesystem::create_directories(fileSystemPath(folder), error);
  if (error) {
    fail(QStringLiteral("cannot create folder %1").arg(folder),
         QString::fromLocal8Bit(error.message().c_str()));
  }
}

#ifdef Q_OS_WIN

// One attempt; the system's error text on failure (the temporary file is
// gone again then).
std::optional<QString> tryReplaceFile(const QString& path, QByteArrayView bytes) {
  QSaveFile file(path);
  file.setDirectWriteFallback(false);
  if (!file.open(QIODevice::WriteOnly)) return file.errorString();
  if (file.write(bytes.data(), bytes.size()) != bytes.size()) {
    const QString text = file.errorString();
    file.cancelWriting();
    return text;
  }
  if (!file.commit()) return file.errorString();
  return std::nullopt;
}

// Windows has no owner-only mode bits; the file inherits the ACL of the user's
// own application-data folder. QSaveFile writes a temporary file beside the
// target, flushes it (FlushFileBuffers) and moves it over the target. The move
// is refused while anyone holds the target open without delete sharing (every
// QFile reader, in this process or another window's): readers hold it for a
// moment, so the replacement is tried again for a short while.
void replaceFileAtomically(const QString& path, QByteArrayView bytes) {
  constexpr int kAttempts = 20;
  constexpr int kPauseMs = 25;
  createParentFolder(path);
  std::optional<QString> failure;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    if (attempt > 0) QThread::msleep(kPauseMs);
    failure = tryReplaceFile(path, bytes);
    if (!failure) return;
  }
  fail(QStringLiteral("cannot write %1").arg(path), *failure);
}

void renameWithoutReplacing(const QString& from, const QString& to) {
  const QString fromNative = QDir::toNativeSeparators(from);
  const QString toNative = QDir::toNativeSeparators(to);
  // Without MOVEFILE_REPLACE_EXISTING the move fails when the target exists.
  if (!MoveFileExW(reinterpret_cast<const wchar_t*>(fromNative.utf16()),
                   reinterpret_cast<const wchar_t*>(toNative.utf16()), MOVEFILE_WRITE_THROUGH)) {
    fail(QStringLiteral("cannot rename %1 to %2").arg(from, to),
         qt_error_string(static_cast<int>(GetLastError())));
  }
}

#else

void replaceFileAtomically(const QString& path, QByteArrayView bytes) {
  const QString action = QStringLiteral("cannot write %1").arg(path);
  createParentFolder(path);

  const QByteArray target = QFile::encodeName(path);
  QByteArray temporary = target + ".tmp-XXXXXX";
  // mkostemp creates the file with mode 0600 before any byte is in it, so the
  // content is never readable by others, not even for a moment.
  int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) failWithErrno(action, errno);

  try {
    if (::fchmod(fd, S_IRUSR | S_IWUSR) != 0)
      throw std::system_error(errno, std::generic_category());
    writeAll(fd, bytes);
    if (::fsync(fd) != 0) throw std::system_error(errno, std::generic_category());
    const int closeResult = ::close(fd);
    fd = -1;
    if (closeResult != 0) throw std::system_error(errno, std::generic_category());
    if (::rename(temporary.constData(), target.constData()) != 0) {
      throw std::system_error(errno, std::generic_category());
    }
  } catch (const std::system_error& error) {
    if (fd >= 0) ::close(fd);
    ::unlink(temporary.constData());
    failWithErrno(action, error.code().value());
  }
  syncFolder(QFile::encodeName(QFileInfo(path).absolutePath()));
}

void renameWithoutReplacing(const QString& from, const QString& to) {
  const QByteArray source = QFile::encodeName(from);
  const QByteArray target = QFile::encodeName(to);
  int error = 0;
#ifdef RENAME_NOREPLACE
  if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) !=
      0) {
    error = errno;
  }
  const bool unsupported = error == EINVAL || error == ENOSYS;
#else
  const bool unsupported = true;
#endif
  if (unsupported) {
    // The file system cannot rename without replacing; check first instead.
    struct stat existing;
    if (::lstat(target.constData(), &existing) == 0) {
      error = EEXIST;
    } else {
      error = ::rename(source.constData(), target.constData()) == 0 ? 0 : errno;
    }
  }
  if (error != 0) failWithErrno(QStringLiteral("cannot rename %1 to %2").arg(from, to), error);
  syncFolder(QFile::encodeName(QFileInfo(to).absolutePath()));
}

#endif

}  // namespace vorn::platform
