// On Wine's real registry, with a recorder in place of the DWM call.
#include "title_bar_theme.h"

#include <gtest/gtest.h>

#include <vector>

#include "win32_window.h"

namespace vorn::host {
namespace {

constexpr wchar_t kPersonalize[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
constexpr wchar_t kValue[] = L"AppsUseLightTheme";

struct AttributeCall {
  HWND window;
  DWORD attribute;
  BOOL value;
};
std::vector<AttributeCall> recorded;

HRESULT WINAPI RecordAttribute(HWND window, DWORD attribute, LPCVOID value, DWORD size) {
  recorded.push_back({window, attribute, size == sizeof(BOOL) ? *static_cast<const BOOL*>(value) : -1});
  return S_OK;
}

class TitleBarThemeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    recorded.clear();
    SetWindowAttributeSetter(&RecordAttribute);
  }
  void TearDown() override {
    RemoveValue();
    SetWindowAttributeSetter(nullptr);
  }
  static void RemoveValue() { RegDeleteKeyValueW(HKEY_CURRENT_USER, kPersonalize, kValue); }
  static void SetValue(DWORD type, const void* data, DWORD size) {
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, kPersonalize, kValue, type, data, size),
              ERROR_SUCCESS);
  }
  static void SetDword(DWORD value) { SetValue(REG_DWORD, &value, sizeof(value)); }
};

TEST_F(TitleBarThemeTest, FollowsTheAppThemeValue) {
  const DWORD zero = 0;
  const ULONGLONG wideZero = 0;
  const wchar_t textZero[] = L"0";
  struct Case {
    const char* label;
    DWORD type;  // REG_NONE: no value
    const void* data;
    DWORD size;
    int expected;  // -1: nothing set
  };
  const DWORD one = 1;
  const DWORD seven = 7;
  const Case cases[] = {
      {"0 is dark", REG_DWORD, &zero, sizeof(zero), TRUE},
      {"1 is light", REG_DWORD, &one, sizeof(one), FALSE},
      {"any other number is light", REG_DWORD, &seven, sizeof(seven), FALSE},
      {"missing", REG_NONE, nullptr, 0, -1},
      {"text", REG_SZ, textZero, sizeof(textZero), -1},
      {"64-bit number", REG_QWORD, &wideZero, sizeof(wideZero), -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    RemoveValue();
    if (c.type != REG_NONE) SetValue(c.type, c.data, c.size);
    recorded.clear();
    HWND window = reinterpret_cast<HWND>(0x1234);

    ApplyTitleBarTheme(window);

    if (c.expected < 0) {
      EXPECT_TRUE(recorded.empty());
    } else {
      ASSERT_EQ(recorded.size(), 1u);
      EXPECT_EQ(recorded[0].window, window);
      EXPECT_EQ(recorded[0].attribute, 20u);
      EXPECT_EQ(recorded[0].value, c.expected);
    }
  }
}

TEST_F(TitleBarThemeTest, ANewWindowGetsItAndAColorizationChangeReadsItAgain) {
  SetDword(0);
  Win32Window window;
  ASSERT_TRUE(window.CreateNativeWindow(L"theme", {10, 10}, {300, 200}));
  ASSERT_EQ(recorded.size(), 1u);
  EXPECT_EQ(recorded[0].window, window.NativeHandle());
  EXPECT_EQ(recorded[0].value, TRUE);

  SetDword(1);
  SendMessageW(window.NativeHandle(), WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);

  ASSERT_EQ(recorded.size(), 2u);
  EXPECT_EQ(recorded[1].value, FALSE);
}

// Windows announces a switch of the app theme (light or dark) with a setting
// change named "ImmersiveColorSet", not with a colorization change: the title
// bar follows it, and ignores setting changes of other areas.
TEST_F(TitleBarThemeTest, ASwitchOfTheAppThemeReadsItAgain) {
  SetDword(1);
  Win32Window window;
  ASSERT_TRUE(window.CreateNativeWindow(L"theme", {10, 10}, {300, 200}));
  ASSERT_EQ(recorded.size(), 1u);
  EXPECT_EQ(recorded[0].value, FALSE);

  SetDword(0);
  static const wchar_t kOtherArea[] = L"intl";
  SendMessageW(window.NativeHandle(), WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(kOtherArea));
  SendMessageW(window.NativeHandle(), WM_SETTINGCHANGE, 0, 0);
  EXPECT_EQ(recorded.size(), 1u);

  static const wchar_t kAppTheme[] = L"ImmersiveColorSet";
  SendMessageW(window.NativeHandle(), WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(kAppTheme));
  ASSERT_EQ(recorded.size(), 2u);
  EXPECT_EQ(recorded[1].window, window.NativeHandle());
  EXPECT_EQ(recorded[1].value, TRUE);
}

}  // namespace
}  // namespace vorn::host
