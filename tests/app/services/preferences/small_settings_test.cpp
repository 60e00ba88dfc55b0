// Typography, close choice, boss key and navigation over the shared store.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QWidget>

#include "app/controllers/navigation_controller.h"
#include "app/services/preferences/boss_key_service.h"
#include "app/services/preferences/desktop_font_scale_service.h"
#include "app/services/session/session_test_support.h"
#include "app/services/preferences/window_close_preference_service.h"
#include "platform/engine/engine.h"
#include "platform/engine/method_call_error.h"

namespace vorn {
namespace {

using platform::FormatError;
using platform::MethodCallError;
using testing::expectFailure;
using testing::expectValue;
using testing::facadeOf;
using testing::Json;
using testing::TwoWindows;
using testing::waitForOutcome;

using testing::storePreference;

// ---- typography ----

TEST(DesktopFontSettingsTest, TheNearestFactorWinsAndATieKeepsTheEarlierSize) {
  const std::pair<std::optional<double>, DesktopFontScale> cases[] = {
      {std::nullopt, DesktopFontScale::standard},
      {1.0, DesktopFontScale::standard},
      {1.04, DesktopFontScale::standard},
      {1.05, DesktopFontScale::standard},
      {1.06, DesktopFontScale::large},
      {1.1, DesktopFontScale::large},
      {1.15, DesktopFontScale::large},
      {1.5, DesktopFontScale::extraLarge},
      {0.5, DesktopFontScale::standard},
  };
  for (const auto& [factor, expected] : cases) {
    EXPECT_EQ(fontScaleFromFactor(factor), expected) << factor.value_or(-1);
  }
}

TEST(DesktopFontSettingsTest, FamilyAndWeightNeedAnExactStoredValue) {
  EXPECT_EQ(fontFamilyFromId(QString("ping_fang")), DesktopFontFamily::pingFang);
  EXPECT_EQ(fontFamilyFromId(QString("fang_yuan")), DesktopFontFamily::fangYuan);
  EXPECT_EQ(fontFamilyFromId(QString("pingFang")), DesktopFontFamily::system);
  EXPECT_EQ(fontFamilyFromId(std::nullopt), DesktopFontFamily::system);
  EXPECT_EQ(fontWeightFromValue(700), DesktopFontWeight::bold);
  EXPECT_EQ(fontWeightFromValue(600), DesktopFontWeight::regular);
  EXPECT_EQ(infoOf(DesktopFontFamily::sfPro).fontFamily, "SFPro");
  EXPECT_EQ(infoOf(DesktopFontFamily::system).fontFamily, std::nullopt);
  EXPECT_EQ(infoOf(DesktopFontScale::extraLarge).label, "大号");
}

class SmallSettingsTest : public ::testing::Test {
 protected:
  TwoWindows windows;
  DesktopPreferences& main() { return *windows.main.preferences; }
  DesktopPreferences& player() { return *windows.player.preferences; }
};

TEST_F(SmallSettingsTest, TypographySavedInTheMainWindowLoadsInThePlayerWindow) {
  DesktopFontScaleService mainFonts(main());
  DesktopFontScaleService playerFonts(player());
  QSignalSpy versions(&mainFonts, &DesktopFontScaleService::typographyVersionChanged);

  expectValue(mainFonts.saveSettings(DesktopFontScale::large, DesktopFontFamily::dongFang,
                                     DesktopFontWeight::medium));
  EXPECT_EQ(mainFonts.value(), DesktopFontScale::large);
  EXPECT_EQ(versions.count(), 1);
  const Json file = windows.storeFile();
  EXPECT_TRUE(file["desktop_font_scale"].is_number_float());
  EXPECT_EQ(file["desktop_font_scale"], 1.1);
  EXPECT_EQ(file["desktop_font_family"], "dong_fang");
  EXPECT_EQ(file["desktop_font_weight"], 500);

  EXPECT_EQ(expectValue(playerFonts.load()), DesktopFontScale::large);
  EXPECT_EQ(playerFonts.family(), DesktopFontFamily::dongFang);
  EXPECT_EQ(playerFonts.weight(), DesktopFontWeight::medium);
  EXPECT_EQ(playerFonts.typographyVersion(), 1);

  // Standard is written as the real 1.0 and still reads as a real.
  expectValue(mainFonts.saveSettings(DesktopFontScale::standard, DesktopFontFamily::system,
                                     DesktopFontWeight::regular));
  EXPECT_TRUE(windows.storeFile()["desktop_font_scale"].is_number_float());
  EXPECT_EQ(expectValue(playerFonts.load()), DesktopFontScale::standard);
}

TEST_F(SmallSettingsTest, ATypographyValueOfAnotherKindStopsTheLoadAtThatKey) {
  storePreference(main(), "desktop_font_scale", 1.2);
  storePreference(main(), "desktop_font_family", "sf_pro");
  storePreference(main(), "desktop_font_weight", 700.0);
  DesktopFontScaleService fonts(player());
  expectFailure<FormatError>(fonts.load(),
                             "preference \"desktop_font_weight\" holds a real, not an integer");
  EXPECT_EQ(fonts.value(), DesktopFontScale::extraLarge);
  EXPECT_EQ(fonts.family(), DesktopFontFamily::sfPro);
  EXPECT_EQ(fonts.weight(), DesktopFontWeight::regular);
  EXPECT_EQ(fonts.typographyVersion(), 0);

  storePreference(main(), "desktop_font_scale", 1);  // an integer is not the stored real
  EXPECT_TRUE(waitForOutcome(fonts.load()).error);
}

TEST_F(SmallSettingsTest, AFailedTypographyWriteLeavesTheValues) {
  DesktopFontScaleService fonts(main());
  storePreference(main(), "x", 1);
  const QString path = windows.folder.storePath();
  QFile::remove(path);
  QDir().mkpath(path + "/blocker");
  expectFailure<platform::StateError>(
      fonts.saveSettings(DesktopFontScale::large, DesktopFontFamily::system,
                         DesktopFontWeight::bold),
      "偏好保存失败");
  EXPECT_EQ(fonts.value(), DesktopFontScale::standard);
  EXPECT_EQ(fonts.weight(), DesktopFontWeight::regular);
  EXPECT_EQ(fonts.typographyVersion(), 0);
}

// ---- close choice ----

TEST_F(SmallSettingsTest, TheCloseChoiceIsStoredAsTextOrAbsence) {
  WindowClosePreferenceService mainClose(main());
  WindowClosePreferenceService playerClose(player());
  EXPECT_EQ(expectValue(mainClose.load()), WindowClosePreference::askEveryTime);

  const std::pair<WindowClosePreference, Json> cases[] = {
      {WindowClosePreference::minimizeToTray, "minimize_to_tray"},
      {WindowClosePreference::exitApplication, "exit_application"},
      {WindowClosePreference::askEveryTime, nullptr},
  };
  for (const auto& [choice, stored] : cases) {
    expectValue(mainClose.save(choice));
    const Json file = windows.storeFile();
    EXPECT_EQ(file.value("desktop_window_close_action", Json()), stored);
    EXPECT_EQ(expectValue(playerClose.load()), choice);
  }

  storePreference(main(), "desktop_window_close_action", "minimizeToTray");
  EXPECT_EQ(expectValue(mainClose.load()), WindowClosePreference::askEveryTime);
  storePreference(main(), "desktop_window_close_action", 1);
  EXPECT_TRUE(waitForOutcome(mainClose.load()).error);
}

// ---- boss key ----

// The host's side of "vorn/boss_key" as the host program answers it.
class FakeBossKeyHost {
 public:
  FakeBossKeyHost() {
    channel->setHostHandler([this](const platform::MethodCall& call) -> QCoro::Task<Json> {
      calls.push_back(call);
      if (call.method != "setHotkey") {
        throw platform::NotImplementedError("not implemented: " + call.method);
      }
      co_return setHotkey(call.arguments);
    });
  }

  Json setHotkey(const Json& arguments) {
    if (!arguments.is_object()) {
      throw MethodCallError("invalid_arguments", "Hotkey arguments are invalid.");
    }
    if (!arguments.contains("modifiers") || !arguments.contains("virtualKey")) {
      throw MethodCallError("invalid_arguments", "Hotkey fields are missing.");
    }
    const Json& modifiers = arguments["modifiers"];
    const Json& virtualKey = arguments["virtualKey"];
    const auto is32 = [](const Json& v) {
      return v.is_number_integer() && v.get<std::int64_t>() >= INT32_MIN &&
             v.get<std::int64_t>() <= INT32_MAX;
    };
    if (!is32(modifiers) || !is32(virtualKey) || modifiers.get<int>() < 0 ||
        virtualKey.get<int>() < 1 || virtualKey.get<int>() > 255) {
      throw MethodCallError("invalid_arguments", "Hotkey values are invalid.");
    }
    const std::pair<int, int> wanted{modifiers.get<int>(), virtualKey.get<int>()};
    if (wanted.first == 0 || wanted == takenBySomeoneElse) {
      throw MethodCallError("registration_failed", "The hotkey is already in use.");
    }
    registered = wanted;
    return true;
  }

  QWidget window;
  std::unique_ptr<platform::Engine> engine =
      std::make_unique<platform::Engine>(1, QString(), &window);
  platform::MethodChannel* channel = new platform::MethodChannel("vorn/boss_key", engine.get());
  std::vector<platform::MethodCall> calls;
  std::pair<int, int> registered{1, 81};  // Alt+Q, registered by the host itself
  std::pair<int, int> takenBySomeoneElse{2, 65};
};

void expectRefusal(QCoro::Task<void> task, const std::string& code, const std::string& message) {
  const auto outcome = waitForOutcome(std::move(task));
  ASSERT_TRUE(outcome.error);
  try {
    std::rethrow_exception(outcome.error);
  } catch (const MethodCallError& error) {
    EXPECT_EQ(error.code(), code);
    EXPECT_EQ(error.what(), message);
  } catch (...) {
    ADD_FAILURE() << "not the host's refusal";
  }
}

TEST_F(SmallSettingsTest, TheBossKeyIsConfiguredThroughTheHostChannel) {
  FakeBossKeyHost host;
  BossKeyService bossKey(main(), host.engine->methodChannel("vorn/boss_key"));

  expectValue(bossKey.configure(2 + 4, 75));
  EXPECT_EQ(host.registered, std::make_pair(6, 75));
  ASSERT_EQ(host.calls.size(), 1u);
  EXPECT_EQ(host.calls[0].method, "setHotkey");
  EXPECT_EQ(host.calls[0].arguments.dump(), R"({"modifiers":6,"virtualKey":75})");

  expectRefusal(bossKey.configure(2, 65), "registration_failed", "The hotkey is already in use.");
  expectRefusal(bossKey.configure(0, 81), "registration_failed", "The hotkey is already in use.");
  expectRefusal(bossKey.configure(1, 256), "invalid_arguments", "Hotkey values are invalid.");
  expectRefusal(bossKey.configure(-1, 81), "invalid_arguments", "Hotkey values are invalid.");
  // Not narrowed to 81 (Q): carried as stored, and refused.
  expectRefusal(bossKey.configure(1, Json(std::uint64_t{4294967377})), "invalid_arguments",
                "Hotkey values are invalid.");
  EXPECT_EQ(host.calls.back().arguments.dump(), R"({"modifiers":1,"virtualKey":4294967377})");
  EXPECT_EQ(host.registered, std::make_pair(6, 75));

  BossKeyService withoutChannel(player(), nullptr);
  expectFailure<platform::NotImplementedError>(withoutChannel.configure(1, 81),
                                               "channel vorn/boss_key is not open in this window");
}

TEST_F(SmallSettingsTest, TheStoredBossKeyIsAJsonObjectText) {
  BossKeyService mainKey(main(), nullptr);
  BossKeyService playerKey(player(), nullptr);
  EXPECT_EQ(expectValue(playerKey.load()), std::nullopt);

  const Json shortcut = {{"modifiers", 3}, {"virtualKey", 66}, {"label", "Ctrl+Alt+B"}};
  expectValue(mainKey.save(shortcut));
  EXPECT_TRUE(windows.storeFile()["desktop_boss_key"].is_string());
  EXPECT_EQ(expectValue(playerKey.load()), shortcut);

  for (const char* stored : {"[1,2]", "not json", "\"text\""}) {
    storePreference(main(), "desktop_boss_key", stored);
    EXPECT_EQ(expectValue(mainKey.load()), std::nullopt) << stored;
  }
  storePreference(main(), "desktop_boss_key", 5);
  EXPECT_TRUE(waitForOutcome(mainKey.load()).error);
}

// ---- navigation ----

TEST(NavigationControllerTest, ObserversHearOnlyRealChanges) {
  NavigationController navigation;
  QSignalSpy changes(&navigation, &NavigationController::indexChanged);
  navigation.syncIndex(0);
  EXPECT_EQ(changes.count(), 0);
  navigation.syncIndex(4);
  navigation.switchTo();
  navigation.switchTo();
  EXPECT_EQ(navigation.index(), 2);
  ASSERT_EQ(changes.count(), 2);
  EXPECT_EQ(changes[0][0].toInt(), 4);
  EXPECT_EQ(changes[1][0].toInt(), 2);
}

}  // namespace
}  // namespace vorn
