#pragma once

#include "app/services/windows/main_window_method_handler.h"

namespace vorn {

class CloudSyncService;

// The main window's methods for the player window's pending uploads
// ("history_upload_item", "history_upload"), served by the window's cloud
// synchronisation, which alone writes that list. The handler checks the
// owner first. Once the service is gone the calls fail with StateError.
void serveCloudHistoryMethods(MainWindowMethodHandler::Services& services,
                              CloudSyncService& cloudSync);

}  // namespace vorn
