#pragma once

#include <QString>

#include "platform/folders/standard_folders.h"

namespace vorn::platform {

// Where the host writes its crash dumps and the diagnostic export collects
// them: "Vorn/logs/crashes" under the roaming application-data folder (the
// XDG data home on Linux). Empty when that folder is unknown.
QString crashDumpFolder(const StandardFolders& folders);

}  // namespace vorn::platform
