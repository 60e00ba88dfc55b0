#include "platform/media/media_engine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <mutex>

#include "platform/core/errors.h"

#if defined(Q_OS_WIN)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace vorn::platform {
namespace {

// The folder of the library this code is in: the engine library sits beside it.
QString platformLibraryFolder() {
  const auto* anchor = reinterpret_cast<const void*>(&platformLibraryFolder);
#if defined(Q_OS_WIN)
  HMODULE module = nullptr;
  if (GetModuleHandleExW(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          static_cast<LPCWSTR>(anchor), &module)) {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
    if (length > 0 && length < MAX_PATH) {
      return QFileInfo(QString::fromWCharArray(path, static_cast<int>(length))).absolutePath();
    }
  }
#else
  Dl_info info{};
  if (dladdr(anchor, &info) != 0 && info.dli_fname != nullptr) {
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
  }
#endif
  return QCoreApplication::applicationDirPath();
}

// Loads the engine library once; it stays loaded for the life of the process
// (players and their code live in it).
MediaEngineEntry engineEntry() {
  static std::mutex mutex;
  static MediaEngineEntry entry = nullptr;
  const std::lock_guard lock(mutex);
  if (entry) return entry;
  QLibrary library(QDir(platformLibraryFolder()).filePath(QString::fromLatin1(kMediaEngineLibrary)));
  if (!library.load()) {
    throw Error(QStringLiteral("media engine unavailable: %1").arg(library.errorString()));
  }
  entry = reinterpret_cast<MediaEngineEntry>(library.resolve(kMediaEngineEntry));
  if (!entry) {
    throw Error(QStringLiteral("media engine unavailable: %1").arg(library.errorString()));
  }
  return entry;
}

}  // namespace

std::unique_ptr<MediaPlayer> createMediaPlayer(const MediaPlayerConfiguration& configuration) {
  std::exception_ptr failure;
  std::unique_ptr<MediaPlayer> player(engineEntry()(configuration, failure));
  if (failure) std::rethrow_exception(failure);
  return player;
}

}  // namespace vorn::platform
