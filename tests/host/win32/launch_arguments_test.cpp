#include "launch_arguments.h"

#include <gtest/gtest.h>

#include "dpi_scaling.h"

namespace vorn::host {
namespace {

TEST(WideToUtf8Test, ConvertsValidTextAndGivesNothingForInvalid) {
  const wchar_t loneHigh[] = {L'a', 0xD800, L'b', 0};
  const wchar_t loneLow[] = {0xDC00, 0};
  const wchar_t reversedPair[] = {0xDE00, 0xD83D, 0};
  struct Case {
    const char* label;
    const wchar_t* text;
    std::string expected;
  };
  const Case cases[] = {
      {"null", nullptr, ""},
      {"empty", L"", ""},
      {"ascii", L"plain text", "plain text"},
      {"chinese", L"澜屿视频", "澜屿视频"},
      {"pair", L"\U0001F600", "\xF0\x9F\x98\x80"},
      {"lone high surrogate", loneHigh, ""},
      {"lone low surrogate", loneLow, ""},
      {"reversed pair", reversedPair, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(WideToUtf8(c.text), c.expected);
  }
}

TEST(DpiScalingTest, ScalesTheMainWindowAndTruncates) {
  struct Case {
    UINT dpi;
    WindowPlacement expected;
  };
  const Case cases[] = {
      {96, {10, 10, 1440, 900}},
      {120, {12, 12, 1800, 1125}},
      {144, {15, 15, 2160, 1350}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dpi);
    const WindowPlacement placement = ScaleForDpi({10, 10}, {1440, 900}, c.dpi);
    EXPECT_EQ(placement.x, c.expected.x);
    EXPECT_EQ(placement.y, c.expected.y);
    EXPECT_EQ(placement.width, c.expected.width);
    EXPECT_EQ(placement.height, c.expected.height);
  }
}

}  // namespace
}  // namespace vorn::host
