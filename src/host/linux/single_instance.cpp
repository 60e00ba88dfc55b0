#include "host/linux/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace vorn::host {

namespace {

SingleInstanceLock unavailable(int error) {
  return {SingleInstance::unavailable, std::generic_category().message(error)};
}

}  // namespace

SingleInstanceLock acquireSingleInstance(const std::string& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) return {SingleInstance::unavailable, error.message()};
  const std::string path = folder + "/vorn_desktop.lock";
  // Kept open on purpose: the lock lasts as long as the process.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return unavailable(errno);
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    const int reason = errno;
    ::close(fd);
    if (reason == EWOULDBLOCK) return {SingleInstance::heldByAnother, {}};
    return unavailable(reason);
  }
  return {SingleInstance::acquired, {}};
}

}  // namespace vorn::host
