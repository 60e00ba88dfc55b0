#include "platform/system/library_folder.h"

#include <QCoreApplication>
#include <QFileInfo>

#if defined(Q_OS_WIN)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace vorn::platform {

QString platformLibraryFolder() {
  return libraryFolderOf(reinterpret_cast<const void*>(&platformLibraryFolder));
}

QString libraryFolderOf(const void* anchor) {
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

}  // namespace vorn::platform
