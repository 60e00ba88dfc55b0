#include "platform/folders/crash_dump_folder.h"

namespace vorn::platform {

QString crashDumpFolder(const StandardFolders& folders) {
  if (folders.roamingAppData.isEmpty()) return {};
  return folders.roamingAppData + QStringLiteral("/Vorn/logs/crashes");
}

}  // namespace vorn::platform
