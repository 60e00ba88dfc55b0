// The main window with the stand-in engine view, on Wine's null display.
#include "host_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "fake_engine_view.h"
#include "win32_test_support.h"

namespace vorn::host {
namespace {

using Calls = std::shared_ptr<std::vector<std::string>>;

EngineViewFactory FakeFactory(FakeEngineOptions options) {
  return [options](int width, int height, const EngineProject& project) {
    return std::make_unique<FakeEngineView>(width, height, project, options);
  };
}

bool Contains(const std::vector<std::string>& calls, const std::string& call) {
  return std::find(calls.begin(), calls.end(), call) != calls.end();
}

RECT ScreenRectOf(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return rect;
}

RECT ClientScreenRect(HWND window) {
  RECT rect{};
  GetClientRect(window, &rect);
  MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

class HostWindowTest : public ::testing::Test {
 protected:
  Calls calls = std::make_shared<std::vector<std::string>>();
  FakeEngineOptions Options() {
    FakeEngineOptions options;
    options.calls = calls;
    return options;
  }
  std::unique_ptr<HostWindow> Create(FakeEngineOptions options) {
    auto window = std::make_unique<HostWindow>(EngineProject{}, FakeFactory(std::move(options)));
    EXPECT_TRUE(window->CreateNativeWindow(L"澜屿视频", {10, 10}, {1440, 900}));
    return window;
  }
};

TEST_F(HostWindowTest, StaysHiddenUntilTheEnginesFirstFrameWithTheViewAsItsContent) {
  auto window = Create(Options());
  HWND handle = window->NativeHandle();
  ASSERT_NE(handle, nullptr);
  EXPECT_FALSE(IsWindowVisible(handle));

  wchar_t title[64] = {};
  GetWindowTextW(handle, title, 64);
  EXPECT_STREQ(title, L"澜屿视频");
  const RECT client = window->ClientArea();
  const std::vector<std::string> expectedStart = {
      "create " + std::to_string(client.right) + "x" + std::to_string(client.bottom),
      "plugin multi_window", "plugin media_engine_libraries", "plugin video_output",
      "plugin screen_information", "plugin system_tray", "plugin url_launcher",
      "plugin volume_control", "plugin web_view", "plugin window_management",
      "window created callback", "channel vorn/boss_key", "redraw"};
  EXPECT_EQ(*calls, expectedStart);
  HWND view = window->View()->ViewWindow();
  EXPECT_EQ(GetParent(view), handle);
  EXPECT_TRUE(SameRect(ScreenRectOf(view), ClientScreenRect(handle)));

  ASSERT_TRUE(test::PumpMessagesUntil([&] { return IsWindowVisible(handle) != FALSE; }));
  EXPECT_EQ(calls->back(), "frame");
}

TEST_F(HostWindowTest, FollowsSizeAndDpiChanges) {
  auto window = Create(Options());
  HWND handle = window->NativeHandle();
  HWND view = window->View()->ViewWindow();

  SetWindowPos(handle, nullptr, 0, 0, 800, 600, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_TRUE(SameRect(ScreenRectOf(view), ClientScreenRect(handle)));

  RECT suggested{30, 40, 30 + 640, 40 + 480};
  EXPECT_EQ(SendMessageW(handle, WM_DPICHANGED, MAKEWPARAM(144, 144),
                         reinterpret_cast<LPARAM>(&suggested)),
            0);
  EXPECT_TRUE(SameRect(ScreenRectOf(handle), suggested));
  EXPECT_TRUE(SameRect(ScreenRectOf(view), ClientScreenRect(handle)));
}

TEST_F(HostWindowTest, TheEngineHookAnswersFirstAndFontChangesReloadFonts) {
  auto options = Options();
  std::vector<UINT> hooked;
  options.hook = [&hooked](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    hooked.push_back(message);
    if (message == WM_CLOSE) return 0;  // a plugin that keeps the window open
    return std::nullopt;
  };
  auto window = Create(options);
  HWND handle = window->NativeHandle();

  SendMessageW(handle, WM_CLOSE, 0, 0);
  EXPECT_TRUE(IsWindow(handle));
  EXPECT_EQ(window->NativeHandle(), handle);
  EXPECT_NE(std::find(hooked.begin(), hooked.end(), static_cast<UINT>(WM_CLOSE)), hooked.end());

  SendMessageW(handle, WM_FONTCHANGE, 0, 0);
  EXPECT_EQ(hooked.back(), static_cast<UINT>(WM_FONTCHANGE));
  EXPECT_EQ(calls->back(), "fonts");
}

TEST_F(HostWindowTest, WithoutEngineOrViewTheWindowIsNotCreated) {
  for (const bool withEngine : {false, true}) {
    SCOPED_TRACE(withEngine ? "no view" : "no engine");
    auto options = Options();
    options.withEngine = withEngine;
    options.withView = false;
    HostWindow window(EngineProject{}, FakeFactory(options));
    EXPECT_FALSE(window.CreateNativeWindow(L"澜屿视频", {10, 10}, {1440, 900}));
  }
}

TEST_F(HostWindowTest, ClosingReleasesTheViewAndEndsTheLoopWithZero) {
  auto window = Create(Options());
  window->SetQuitWhenClosed(true);
  HWND handle = window->NativeHandle();
  HWND view = window->View()->ViewWindow();
  ASSERT_TRUE(test::PumpMessagesUntil([&] { return IsWindowVisible(handle) != FALSE; }));

  PostMessageW(handle, WM_CLOSE, 0, 0);
  EXPECT_EQ(RunMessageLoop(), 0);

  EXPECT_FALSE(IsWindow(handle));
  EXPECT_FALSE(IsWindow(view));
  EXPECT_EQ(window->NativeHandle(), nullptr);
  EXPECT_EQ(window->View(), nullptr);
  EXPECT_EQ(calls->back(), "destroyed");
  window.reset();
  EXPECT_EQ(std::count(calls->begin(), calls->end(), "destroyed"), 1);
}

TEST_F(HostWindowTest, ALaterWindowWorksAfterAndBesideTheFirst) {
  auto first = Create(Options());
  first.reset();
  auto second = Create(Options());
  auto third = Create(Options());
  for (HostWindow* window : {second.get(), third.get()}) {
    HWND handle = window->NativeHandle();
    ASSERT_NE(handle, nullptr);
    EXPECT_TRUE(test::PumpMessagesUntil([&] { return IsWindowVisible(handle) != FALSE; }));
  }
}

TEST_F(HostWindowTest, TheEntryRoutineRunsWithTheProjectsArguments) {
  static std::vector<std::string> received;
  static bool endedWithNull = false;
  received.clear();
  EngineProject project;
  project.entryArguments = {"one", "澜屿", ""};
  project.entry = [](vorn::platform::Engine*, int argc, const char* const* argv) {
    for (int index = 0; index < argc; ++index) received.emplace_back(argv[index]);
    endedWithNull = argv[argc] == nullptr;
  };
  HostWindow window(project, FakeFactory(Options()));
  ASSERT_TRUE(window.CreateNativeWindow(L"澜屿视频", {10, 10}, {1440, 900}));
  EXPECT_EQ(received, project.entryArguments);
  EXPECT_TRUE(endedWithNull);
  EXPECT_TRUE(Contains(*calls, "entry"));
}

}  // namespace
}  // namespace vorn::host
