#pragma once

#include <QDateTime>
#include <functional>

namespace vorn {

class AppContext;
class AuthService;
class CloudSyncService;
class NetworkImageCache;
class PlaybackMemoryService;
class ThemeController;

// What the watch history and favourites pages take from their window: the
// session (whose account changes they follow), the local history, the cloud
// synchronisation, the theme and the poster cache. All outlive the pages.
struct LibraryServices {
  AuthService& auth;
  PlaybackMemoryService& memory;
  CloudSyncService& sync;
  const ThemeController& theme;
  NetworkImageCache& images;
  // Now, for the watched-time labels; the system clock when empty.
  std::function<QDateTime()> now;

  QDateTime currentTime() const { return now ? now() : QDateTime::currentDateTime(); }
};

// The window's own, with the theme of its root.
LibraryServices libraryServicesOf(AppContext& context, const ThemeController& theme);

}  // namespace vorn
