#pragma once

namespace vorn {

class ApiService;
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

}  // namespace vorn
