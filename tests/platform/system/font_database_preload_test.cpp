#include "platform/system/font_database_preload.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <atomic>
#include <future>
#include <optional>
#include <thread>

namespace vorn::platform {
namespace {

// The load runs on a thread of its own: made while the load is held, the
// preload hands back at once, and ending it waits for the load to finish.
TEST(FontDatabasePreload, LoadsOnItsOwnThreadAndIsWaitedForAtItsEnd) {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::promise<std::thread::id> loadedOn;
  std::atomic<bool> finished = false;
  std::optional<FontDatabasePreload> preload;
  preload.emplace([&] {
    loadedOn.set_value(std::this_thread::get_id());
    released.wait();
    finished = true;
  });
  EXPECT_NE(loadedOn.get_future().get(), std::this_thread::get_id());
  EXPECT_FALSE(finished);
  release.set_value();
  preload.reset();
  EXPECT_TRUE(finished);
}

// The program's own load, next to the GUI thread asking for fonts meanwhile.
TEST(FontDatabasePreload, ProgramLoadFillsTheDatabaseTheGuiThreadReads) {
  QStringList listedMeanwhile;
  {
    FontDatabasePreload preload;
    listedMeanwhile = QFontDatabase::families();
  }
  EXPECT_FALSE(QFontDatabase::families().isEmpty());
  EXPECT_EQ(listedMeanwhile, QFontDatabase::families());
}

}  // namespace
}  // namespace vorn::platform
