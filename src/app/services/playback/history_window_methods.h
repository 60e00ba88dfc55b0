#pragma once

#include "app/services/playback/history_entries.h"
#include "app/services/windows/main_window_method_handler.h"

namespace vorn {

class PlaybackMemoryService;

// The main window's history methods for the player window ("history_item",
// "history_remove", "history_clear"), applied by the window's playback
// memory. The handler checks the owner first. Once the service is gone the
// calls fail with StateError.
void serveHistoryMethods(MainWindowMethodHandler::Services& services,
                         PlaybackMemoryService& memory);

// The fields of a relayed history item as the main window applies them.
HistoryEntryFields historyEntryFields(const RelayedHistoryEntry& relayed);

}  // namespace vorn
