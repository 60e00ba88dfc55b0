// The exit save: the open page's save, then always the preference flush.
#include <gtest/gtest.h>

#include <vector>

#include "app/services/playback/playback_exit_sync_service.h"
#include "app/services/session/session_test_support.h"

namespace vorn {
namespace {

using Json = vorn::Json;

QCoro::Task<void> saveThatWrites(DesktopPreferences& preferences) {
  co_await preferences.set("playback_saved", true);
}

QCoro::Task<void> nothingToSave() { co_return; }

QCoro::Task<void> saveThatFails() {
  co_await platform::delay(std::chrono::milliseconds(1));
  throw platform::StateError("播放状态保存失败");
}

TEST(PlaybackExitSyncTest, TheSaveRunsFirstTheFlushAlwaysAndTheSavesFailureWins) {
  enum class Save { none, succeeds, fails };
  struct Case {
    const char* name;
    Save save;
    bool flushFails;
    const char* failure;  // nullptr: completes
  };
  const std::vector<Case> cases = {
      {"main window: only the flush", Save::none, false, nullptr},
      {"main window: the flush fails", Save::none, true, "偏好写入失败: InvalidArgumentError"},
      {"save and flush", Save::succeeds, false, nullptr},
      {"the flush fails after a save", Save::succeeds, true, "偏好写入失败: InvalidArgumentError"},
      {"the save fails", Save::fails, false, "播放状态保存失败"},
      {"save and flush fail", Save::fails, true, "播放状态保存失败"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    testing::TwoWindows windows;
    DesktopPreferences& preferences = *windows.main.preferences;
    PlaybackExitSyncService exitSync(preferences);
    int page = 0;
    std::vector<std::string> order;
    if (row.save == Save::succeeds) {
      exitSync.setActivePlaybackSaver(&page, [&] {
        order.push_back("save");
        return saveThatWrites(preferences);
      });
    } else if (row.save == Save::fails) {
      exitSync.setActivePlaybackSaver(&page, [&] {
        order.push_back("save");
        return saveThatFails();
      });
    }
    if (row.flushFails) testing::waitForOutcome(preferences.set("bad", Json::object()));

    const auto outcome = testing::waitForOutcome(exitSync.syncCurrentPlayback());
    if (row.failure) {
      ASSERT_TRUE(outcome.error);
      EXPECT_EQ(platform::errorText(outcome.error).toStdString(), row.failure);
    } else {
      EXPECT_FALSE(outcome.error) << platform::errorText(outcome.error).toStdString();
    }
    // The flush ran in every case: its kept failure is gone.
    EXPECT_FALSE(testing::waitForOutcome(preferences.flush()).error);
    EXPECT_EQ(order.size(), row.save == Save::none ? 0u : 1u);
    if (row.save == Save::succeeds) {
      EXPECT_EQ(windows.storeFile().value("playback_saved", false), true);
    }
  }
}

TEST(PlaybackExitSyncTest, OnlyThePageThatInstalledTheSaverEmptiesTheSlot) {
  testing::TwoWindows windows;
  PlaybackExitSyncService exitSync(*windows.main.preferences);
  int firstPage = 0;
  int secondPage = 0;
  exitSync.setActivePlaybackSaver(&firstPage, nothingToSave);
  exitSync.setActivePlaybackSaver(&secondPage, nothingToSave);
  exitSync.clearActivePlaybackSaver(&firstPage);
  EXPECT_TRUE(exitSync.hasActivePlaybackSaver());
  exitSync.clearActivePlaybackSaver(&secondPage);
  EXPECT_FALSE(exitSync.hasActivePlaybackSaver());
}

}  // namespace
}  // namespace vorn
