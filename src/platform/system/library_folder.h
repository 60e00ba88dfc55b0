#pragma once

#include <QString>

namespace vorn::platform {

// The folder of the platform library itself: the libraries it loads on first
// use (the media engine, the web view) sit beside it.
QString platformLibraryFolder();

}  // namespace vorn::platform
