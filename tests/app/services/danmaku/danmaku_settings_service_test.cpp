// The danmaku settings value, its line counts, and loading and saving it per window.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <memory>
#include <mutex>
#include <vector>

#include "app/models/danmaku_settings.h"
#include "app/services/danmaku/danmaku_settings_service.h"
#include "app/services/log/diagnostic_log_service.h"
#include "app/services/preferences/desktop_preferences.h"
#include "app/services/preferences/shared_preferences.h"
#include "app/services/session/session_test_support.h"
#include "platform/core/errors.h"
#include "platform/storage/json_preference_file.h"

namespace vorn {
namespace {

using testing::expectValue;
using testing::Json;
using testing::TwoWindows;
using testing::waitForOutcome;

DanmakuSettings readFrom(const char* stored) {
  return DanmakuSettingsService::read(SharedPreferences(nullptr, Json::parse(stored)));
}

TEST(DanmakuSettingsTest, LoadNormalisesEveryKey) {
  const DanmakuSettings empty = readFrom("{}");
  EXPECT_TRUE(empty.enabled);
  EXPECT_EQ(empty.opacity, 0.9);
  EXPECT_EQ(empty.speed, 1.0);
  EXPECT_EQ(empty.fontSize, 18);
  EXPECT_EQ(empty.displayArea, "4/8");  // from the legacy ratio's default 0.5
  EXPECT_EQ(empty.fullscreenLines, 23);
  EXPECT_EQ(empty.windowLines, 0);
  EXPECT_EQ(empty.displayMode, DanmakuDisplayMode::all);
  EXPECT_EQ(empty.colorMode, "real");
  EXPECT_EQ(empty.fixedColor, 0xFFFFFFFFu);
  EXPECT_EQ(empty.strokeMode, "stroke");

  struct AreaCase {
    const char* stored;
    const char* area;
  };
  const AreaCase areas[] = {
      {R"({"danmaku_display_area": "3/8"})", "3/8"},
      {R"({"danmaku_display_area": "5 / 8"})", "5/8"},
      {R"({"danmaku_display_area": "12/8"})", "8/8"},
      {R"({"danmaku_display_area": "0/8"})", "1/8"},
      {R"({"danmaku_display_area": "3/4"})", "4/8"},
      {R"({"danmaku_display_area": "abc"})", "4/8"},
      {R"({"danmaku_display_area": "99999999999999999999/8"})", "4/8"},
      {R"({"danmaku_display_area": "2/8", "danmaku_display_lines": 6})", "2/8"},
      {R"({"danmaku_display_lines": 6, "danmaku_display_area_ratio": 0.3})", "6/8"},
      {R"({"danmaku_display_lines": 60})", "8/8"},
      {R"({"danmaku_display_area_ratio": 0.3})", "2/8"},
      {R"({"danmaku_display_area_ratio": 0.05})", "1/8"},
      {R"({"danmaku_display_area_ratio": 0.6875})", "6/8"},
  };
  for (const auto& [stored, area] : areas) EXPECT_EQ(readFrom(stored).displayArea, area) << stored;

  const DanmakuSettings clamped = readFrom(
      R"({"danmaku_opacity": 1.5, "danmaku_speed": 3.0, "danmaku_font_size": 2.0,
          "danmaku_fullscreen_lines": 40, "danmaku_window_lines": -3, "danmaku_display_mode": 7,
          "danmaku_color_mode": "rainbow", "danmaku_stroke_mode": "glow",
          "danmaku_fixed_color": 4278190335})");
  EXPECT_EQ(clamped.opacity, 1.0);
  EXPECT_EQ(clamped.speed, 2.0);
  EXPECT_EQ(clamped.fontSize, 8);
  EXPECT_EQ(clamped.fullscreenLines, 23);
  EXPECT_EQ(clamped.windowLines, 0);
  EXPECT_EQ(clamped.displayMode, DanmakuDisplayMode::all);
  EXPECT_EQ(clamped.colorMode, "real");
  EXPECT_EQ(clamped.strokeMode, "stroke");
  EXPECT_EQ(clamped.fixedColor, 0xFF0000FFu);
  EXPECT_EQ(readFrom(R"({"danmaku_window_lines": 20})").windowLines, 15);
  EXPECT_EQ(readFrom(R"({"danmaku_display_mode": -1})").displayMode, DanmakuDisplayMode::all);
  EXPECT_EQ(readFrom(R"({"danmaku_display_mode": 2})").displayMode, DanmakuDisplayMode::top);
  EXPECT_THROW(readFrom(R"({"danmaku_opacity": "high"})"), platform::FormatError);
  EXPECT_THROW(readFrom(R"({"danmaku_display_lines": "6"})"), platform::FormatError);
}

TEST(DanmakuSettingsTest, LineCountsFollowFontSizeHeightAndLimits) {
  DanmakuSettings settings;  // font size 18: one line is 29.6 high
  EXPECT_DOUBLE_EQ(settings.trackHeight(false, 300), 29.6);
  struct Case {
    bool fullscreen;
    double height;
    int windowLines;
    int fullscreenLines;
    int tracks;
  };
  const Case cases[] = {
      {false, 300, 0, 23, 10},   {false, 300, 4, 23, 4},    {false, 300, 12, 23, 10},
      {false, 0, 0, 23, 1},      {false, 1e9, 0, 23, 15},   {false, NAN, 0, 23, 1},
      {true, 1080, 0, 23, 23},   {true, 600, 0, 23, 20},    {true, 1080, 0, 10, 10},
      {true, 0, 0, 23, 1},       {true, INFINITY, 0, 23, 1},
  };
  for (const auto& [fullscreen, height, windowLines, fullscreenLines, tracks] : cases) {
    DanmakuSettings value = settings;
    value.windowLines = windowLines;
    value.fullscreenLines = fullscreenLines;
    EXPECT_EQ(value.trackCount(fullscreen, height), tracks) << fullscreen << " " << height;
  }
  EXPECT_DOUBLE_EQ(settings.trackHeight(true, 1080), 1080.0 / 23);
  EXPECT_DOUBLE_EQ(settings.trackHeight(true, 600), 29.6);
  EXPECT_EQ(settings.maxWindowLines(0), 1);

  // copyWith never touches the fixed colour.
  DanmakuSettings coloured = settings;
  coloured.fixedColor = 0xFF123456;
  const DanmakuSettings changed = coloured.copyWith({.enabled = false, .colorMode = "fixed"});
  EXPECT_FALSE(changed.enabled);
  EXPECT_EQ(changed.colorMode, "fixed");
  EXPECT_EQ(changed.fixedColor, 0xFF123456u);
}

class DanmakuSettingsServiceTest : public ::testing::Test {
 protected:
  TwoWindows windows;
  DesktopPreferences& main() { return *windows.main.preferences; }
  DesktopPreferences& player() { return *windows.player.preferences; }
};

TEST_F(DanmakuSettingsServiceTest, SaveNormalisesPublishesAtOnceAndWritesAllKeys) {
  DanmakuSettingsService service(main());
  QSignalSpy changes(&service, &DanmakuSettingsService::settingsChanged);
  DanmakuSettings wanted = DanmakuSettings().copyWith(
      {.opacity = 1.0, .speed = 9.0, .displayArea = "6 /8", .windowLines = 40,
       .displayMode = DanmakuDisplayMode::bottom, .strokeMode = "shadow"});

  QCoro::Task<void> saving = service.save(wanted);
  EXPECT_EQ(changes.count(), 1);  // before any write has finished
  EXPECT_EQ(service.settings().speed, 2.0);
  EXPECT_TRUE(service.loaded());
  expectValue(std::move(saving));

  const Json file = windows.storeFile();
  EXPECT_EQ(file["danmaku_display_area"], "6/8");
  EXPECT_EQ(file["danmaku_display_lines"], 6);
  EXPECT_EQ(file["danmaku_display_area_ratio"], 0.75);
  EXPECT_EQ(file["danmaku_window_lines"], 15);
  EXPECT_EQ(file["danmaku_display_mode"], 3);
  EXPECT_EQ(file["danmaku_fixed_color"], 0xFFFFFFFFu);
  EXPECT_TRUE(file["danmaku_opacity"].is_number_float());
  int keys = 0;
  for (const auto& [key, value] : file.items()) keys += key.rfind("danmaku_", 0) == 0 ? 1 : 0;
  EXPECT_EQ(keys, 13);

  // A new window reads it back: 1.0 stays a real and loads.
  DanmakuSettingsService other(player());
  const DanmakuSettings loaded = expectValue(other.load());
  EXPECT_EQ(loaded.opacity, 1.0);
  EXPECT_EQ(loaded.displayMode, DanmakuDisplayMode::bottom);
  EXPECT_EQ(loaded.strokeMode, "shadow");
}

// The file contents the store's writes carried, recorded on the worker that runs them.
class DanmakuRecordedWrites {
 public:
  void write(const QString& path, const Json& content) {
    {
      const std::lock_guard lock(mutex_);
      contents_.push_back(content);
    }
    platform::JsonPreferenceFile::write(path, content);
  }
  std::vector<Json> contents() {
    const std::lock_guard lock(mutex_);
    return contents_;
  }

 private:
  std::mutex mutex_;
  std::vector<Json> contents_;
};

int danmakuKeysIn(const Json& content) {
  int keys = 0;
  for (const auto& [key, value] : content.items()) keys += key.rfind("danmaku_", 0) == 0 ? 1 : 0;
  return keys;
}

TEST(DanmakuSettingsSaveTest, TheMainWindowStoresAChangeInOneWriteAndFailsWhenItFails) {
  testing::SupportFolder folder;
  DiagnosticLogService log(folder.folders());
  waitForOutcome(log.init());
  auto recorded = std::make_shared<DanmakuRecordedWrites>();
  DesktopPreferences preferences(folder.storePath(), log, {}, {},
                                 [recorded](const QString& path, const Json& content) {
                                   recorded->write(path, content);
                                 });
  DanmakuSettingsService service(preferences);

  expectValue(service.save(DanmakuSettings().copyWith({.fontSize = 24})));
  std::vector<Json> writes = recorded->contents();
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(danmakuKeysIn(writes[0]), 13);
  EXPECT_EQ(writes[0]["danmaku_font_size"], 24.0);

  expectValue(service.save(service.settings().copyWith({.enabled = false})));
  writes = recorded->contents();
  ASSERT_EQ(writes.size(), 2u);
  EXPECT_EQ(writes[1]["danmaku_enabled"], false);
  EXPECT_EQ(writes[1]["danmaku_font_size"], 24.0);

  // A failed file write fails the save, which has still published its value.
  testing::breakStoreFile(folder.storePath());
  testing::expectFailure<platform::StateError>(
      service.save(service.settings().copyWith({.speed = 1.5})), "偏好保存失败");
  EXPECT_EQ(service.settings().speed, 1.5);
  EXPECT_EQ(recorded->contents().size(), 3u);
}

TEST_F(DanmakuSettingsServiceTest, LoadReadsTheStoreOnceAndASaveMeanwhileWins) {
  // The player window's store answers through the main window: the load waits.
  windows.relay->snapshotDelay = std::chrono::milliseconds(50);
  DanmakuSettingsService service(player());
  QCoro::Task<DanmakuSettings> loading = service.load();
  QCoro::Task<void> saving = service.save(DanmakuSettings().copyWith({.fontSize = 26}));
  EXPECT_EQ(expectValue(std::move(loading)).fontSize, 26);
  expectValue(std::move(saving));

  // Later changes of the store reach this window no more.
  ASSERT_TRUE(expectValue(main().set("danmaku_font_size", Json(12.0))));
  EXPECT_EQ(windows.storeFile()["danmaku_font_size"], 12.0);
  EXPECT_EQ(expectValue(service.load()).fontSize, 26);
}

TEST_F(DanmakuSettingsServiceTest, AWronglyTypedKeyLeavesTheWindowUnloaded) {
  ASSERT_TRUE(expectValue(main().set("danmaku_speed", Json("fast"))));
  DanmakuSettingsService service(main());
  const auto failed = waitForOutcome(service.load());
  EXPECT_TRUE(failed.error);
  EXPECT_FALSE(service.loaded());
  EXPECT_EQ(service.settings().speed, 1.0);

  ASSERT_TRUE(expectValue(main().set("danmaku_speed", Json(1.5))));
  EXPECT_EQ(expectValue(service.load()).speed, 1.5);
  EXPECT_TRUE(service.loaded());
}

}  // namespace
}  // namespace vorn
