#pragma once

namespace vorn {

class ApiService;
class AppContext;
class NavigationController;
class NetworkImageCache;
class ThemeController;

// What the browsing pages take from their window: the service's calls, the
// theme, the poster cache and the shared navigation (for the strip's
// "查看全部"). All outlive the pages.
struct BrowseServices {
  ApiService& api;
  const ThemeController& theme;
  NetworkImageCache& images;
  NavigationController* navigation = nullptr;
};

// The window's own: its API, poster cache and navigation, with the theme of
// its root.
BrowseServices browseServicesOf(AppContext& context, const ThemeController& theme);

}  // namespace vorn
