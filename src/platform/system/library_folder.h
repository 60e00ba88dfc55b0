#pragma once

#include <QString>

namespace vorn::platform {

// The folder of the platform library itself: the libraries it loads on first
// use (the media engine, the web view) sit beside it.
QString platformLibraryFolder();
// The folder of the library (or program) holding the code at `anchor`; the
// program's folder when the system cannot tell.
QString libraryFolderOf(const void* anchor);

}  // namespace vorn::platform
