#include "app/services/playback/history_window_methods.h"

#include <utility>

#include "app/services/playback/playback_memory_service.h"
#include "platform/async/lifetime_guard.h"
#include "platform/core/errors.h"

namespace vorn {

namespace {

// Shared by the handler's copies; the service may go before the handler.
struct HistoryTarget {
  PlaybackMemoryService* memory = nullptr;
  platform::AliveToken alive;

  PlaybackMemoryService& require() const {
    platform::requireAlive(alive, "the main window's playback memory is gone");
    return *memory;
  }
};

}  // namespace

HistoryEntryFields historyEntryFields(const RelayedHistoryEntry& relayed) {
  return {.videoId = relayed.videoId,
          .title = relayed.title,
          .poster = relayed.poster,
          .type = relayed.type,
          .episodeTitle = relayed.episodeTitle,
          .sourceCode = relayed.sourceCode,
          .sourceIndex = relayed.sourceIndex,
          .episodeIndex = relayed.episodeIndex,
          .positionMs = relayed.positionMs,
          .durationMs = relayed.durationMs};
}

void serveHistoryMethods(MainWindowMethodHandler::Services& services,
                         PlaybackMemoryService& memory) {
  const HistoryTarget target{&memory, platform::AliveToken(&memory)};
  services.addToHistory = [target](RelayedHistoryEntry entry, AuthSession owner) {
    return target.require().addToHistory(historyEntryFields(entry), std::move(owner));
  };
  services.removeHistoryItem = [target](QString videoId, AuthSession owner) {
    return target.require().removeHistoryItem(std::move(videoId), std::move(owner));
  };
  services.clearHistory = [target](AuthSession owner) {
    return target.require().clearHistory(std::move(owner));
  };
}

}  // namespace vorn
