#pragma once

#include <functional>
#include <thread>

namespace vorn::platform {

// Reading the system's font configuration and listing its fonts takes the
// first widget that lays out text 50 to 100 ms, on the GUI thread and before
// the main window's first frame. Made right after the application object, a
// preload does that on a thread of its own while start-up waits for the
// service; Qt's font database is guarded by its own lock, so a GUI thread
// that needs a font sooner waits for the preload instead of loading twice.
// The destructor waits for the thread: end it before the application object.
class FontDatabasePreload {
 public:
  // Lists Qt's font families, which loads the database.
  static void loadFontDatabase();

  explicit FontDatabasePreload(std::function<void()> load = loadFontDatabase);
  ~FontDatabasePreload();
  FontDatabasePreload(const FontDatabasePreload&) = delete;
  FontDatabasePreload& operator=(const FontDatabasePreload&) = delete;

 private:
  std::thread loader_;
};

}  // namespace vorn::platform
