// The host's main window: its engine, arguments, channel and first showing.
#include "host/common/host_window.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QWidget>
#include <string>
#include <vector>

#include "host/core/hot_key_registrar.h"
#include "platform/core/json.h"
#include "platform/engine/engine.h"
#include "platform/engine/method_call_error.h"
#include "platform/engine/method_channel.h"
#include "support/task_outcome.h"
#include "platform/windows/window_registry.h"

namespace vorn::host {
namespace {

using platform::Engine;
using platform::WindowRegistry;

// What the fake entry routine saw on each run.
struct EntryRun {
  int windowId = -1;
  std::vector<std::string> arguments;
  bool argumentsEndWithNull = false;
  bool hadBossKeyChannel = false;
};

std::vector<EntryRun> entryRuns;
bool entryInstallsRoot = true;

void fakeEntry(Engine* engine, int argc, const char* const* argv) {
  EntryRun run;
  run.windowId = engine->windowId();
  for (int i = 0; i < argc; ++i) run.arguments.emplace_back(argv[i]);
  run.argumentsEndWithNull = argv != nullptr && argv[argc] == nullptr;
  run.hadBossKeyChannel = engine->methodChannel(kBossKeyChannel) != nullptr;
  entryRuns.push_back(run);
  if (entryInstallsRoot) engine->setRootWidget(new QLabel(QStringLiteral("app")));
}

class HostWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    entryRuns.clear();
    entryInstallsRoot = true;
  }
  void TearDown() override {
    registry().closeAll();
    registry().setEngineStarter(nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  static WindowRegistry& registry() { return WindowRegistry::instance(); }
  static void runEventsFor(int milliseconds) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds) QCoreApplication::processEvents();
  }
};

TEST_F(HostWindowTest, TheMainWindowIsTitledPlacedAndGetsTheArgumentsAsUtf8) {
  const int id = startMainWindow(fakeEntry, {"--trace", QStringLiteral("澜屿 视频"), ""});

  QWidget* window = registry().window(id);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->windowTitle(), QStringLiteral("澜屿视频"));
  EXPECT_EQ(window->pos(), QPoint(10, 10));
  EXPECT_EQ(window->size(), QSize(1440, 900));

  ASSERT_EQ(entryRuns.size(), 1u);
  EXPECT_EQ(entryRuns[0].windowId, id);
  EXPECT_EQ(entryRuns[0].arguments,
            (std::vector<std::string>{"--trace",
                                      "\xE6\xBE\x9C\xE5\xB1\xBF \xE8\xA7\x86\xE9\xA2\x91", ""}));
  EXPECT_TRUE(entryRuns[0].argumentsEndWithNull);
  EXPECT_TRUE(entryRuns[0].hadBossKeyChannel);
}

TEST_F(HostWindowTest, TheMainWindowShowsOnlyAfterTheEnginesFirstFrame) {
  const int id = startMainWindow(fakeEntry, {});
  QWidget* window = registry().window(id);
  EXPECT_FALSE(window->isVisible());
  EXPECT_FALSE(registry().engine(id)->hasProducedFirstFrame());

  runEventsFor(50);
  EXPECT_TRUE(registry().engine(id)->hasProducedFirstFrame());
  EXPECT_TRUE(window->isVisible());
}

TEST_F(HostWindowTest, WithoutAFrameTheMainWindowStaysHidden) {
  entryInstallsRoot = false;
  const int id = startMainWindow(fakeEntry, {});
  runEventsFor(50);
  EXPECT_FALSE(registry().window(id)->isVisible());
}

TEST_F(HostWindowTest, LaterWindowsRunTheEntryWithoutArgumentsOrChannel) {
  const int main = startMainWindow(fakeEntry, {"--trace"});
  const int player = registry().createWindow(R"({"businessId":"player_window"})");

  ASSERT_EQ(entryRuns.size(), 2u);
  EXPECT_EQ(entryRuns[1].windowId, player);
  EXPECT_TRUE(entryRuns[1].arguments.empty());
  EXPECT_TRUE(entryRuns[1].argumentsEndWithNull);
  EXPECT_FALSE(entryRuns[1].hadBossKeyChannel);
  EXPECT_NE(registry().engine(main)->methodChannel(kBossKeyChannel), nullptr);
  EXPECT_EQ(registry().engine(player)->methodChannel(kBossKeyChannel), nullptr);

  runEventsFor(50);
  EXPECT_FALSE(registry().window(player)->isVisible()) << "only the application shows it";
}

TEST_F(HostWindowTest, TheMainChannelIsServedWithTheGivenRegistrar) {
  std::vector<std::string> registered;
  const auto recordingRegistrar = [&registered](std::function<void()>) {
    struct Recording final : HotKeyRegistrar {
      explicit Recording(std::vector<std::string>& log) : log(log) {}
      bool registerHotKey(int modifiers, int virtualKey) override {
        log.push_back(std::to_string(modifiers) + "+" + std::to_string(virtualKey));
        return true;
      }
      void unregisterHotKey() override { log.push_back("released"); }
      std::vector<std::string>& log;
    };
    return std::unique_ptr<HotKeyRegistrar>(std::make_unique<Recording>(registered));
  };
  const int main = startMainWindow(fakeEntry, {}, recordingRegistrar);
  EXPECT_EQ(registered, std::vector<std::string>{"16385+81"});  // Alt+Q without repeat
  platform::MethodChannel* channel = registry().engine(main)->methodChannel(kBossKeyChannel);
  ASSERT_NE(channel, nullptr);
  vorn::Json arguments = vorn::Json::object();
  arguments["modifiers"] = 3;
  arguments["virtualKey"] = 75;
  EXPECT_EQ(vorn::testing::expectValue(channel->invokeHost("setHotkey", arguments)), vorn::Json(true));
  EXPECT_EQ(registered, (std::vector<std::string>{"16385+81", "released", "16387+75"}));

  // Without a registrar every key is refused.
  registry().closeAll();
  EXPECT_EQ(registered.back(), "released");
  const int second = startMainWindow(fakeEntry, {});
  vorn::testing::expectFailure<platform::MethodCallError>(
      registry().engine(second)->methodChannel(kBossKeyChannel)->invokeHost("setHotkey", arguments),
      "The hotkey is already in use.");
}

}  // namespace
}  // namespace vorn::host
