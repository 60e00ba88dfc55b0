#pragma once

// What may stand where a program keeps a regular file of its own: links to a
// device or to nothing, a pipe, a socket, a folder, and a file larger than any
// store (sparse, so it takes no room on disk). POSIX only.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <cstring>
#include <functional>
#include <vector>

#include "platform/storage/json_preference_file.h"

namespace vorn::testing {

inline bool makePipeAt(const QString& path) {
  return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

// A socket bound to the path; the socket itself is closed again, its entry stays.
inline bool makeSocketAt(const QString& path) {
  const QByteArray name = QFile::encodeName(path);
  sockaddr_un address{};
  if (name.size() >= static_cast<qsizetype>(sizeof(address.sun_path))) return false;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, name.constData(), static_cast<size_t>(name.size()));
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) return false;
  const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
  ::close(fd);
  return bound;
}

inline bool makeSparseFileAt(const QString& path, qint64 size) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.resize(size);
}

struct StoreStandIn {
  const char* what;
  std::function<bool(const QString& path)> make;
};

// Everything here is no store: a reader must not open or read it.
inline std::vector<StoreStandIn> nonStoreStandIns() {
  return {
      {"a link to a device that never ends",
       [](const QString& path) { return QFile::link(QStringLiteral("/dev/zero"), path); }},
      {"a pipe", makePipeAt},
      {"a socket", makeSocketAt},
      {"a folder", [](const QString& path) { return QDir().mkdir(path); }},
      {"a file one byte past the largest store",
       [](const QString& path) {
         return makeSparseFileAt(path, platform::kMaxPreferenceFileBytes + 1);
       }},
  };
}

// Runs `action` while the process may open no file: every open fails with
// EMFILE, so a regular file stands there that cannot be read (permissions do
// not stop the super-user).
template <class Action>
auto withNoFileDescriptorLeft(Action action) {
  struct rlimit before {};
  ::getrlimit(RLIMIT_NOFILE, &before);
  struct rlimit none = before;
  none.rlim_cur = 0;
  ::setrlimit(RLIMIT_NOFILE, &none);
  auto result = action();
  ::setrlimit(RLIMIT_NOFILE, &before);
  return result;
}

}  // namespace vorn::testing
