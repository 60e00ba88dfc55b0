// The integer and text picks the ranking strip and page read their entries
// with, the lenient integer they build on, and the "first of these keys"
// readers.
#include <gtest/gtest.h>

#include <limits>
#include <optional>

#include "app/qstring_printer.h"
#include "app/utils/json_text.h"
#include "platform/core/json_parse.h"

namespace vorn {
namespace {

TEST(JsonPickTest, IntegerPickTakesTheFirstKeyThatGivesAWholeNumber) {
  constexpr qint64 kMax = std::numeric_limits<qint64>::max();
  struct Case {
    const char* map;
    qint64 expected;
  };
  const Case cases[] = {
      {R"({"a": 7, "b": 1})", 7},
      {R"({"a": -3.9})", -3},
      {R"({"a": 3.9})", 3},
      {R"({"a": " 12 "})", 12},
      {R"({"a": "7.5", "b": 2})", 2},
      {R"({"a": null, "b": "x", "c": true})", -1},
      {R"({"a": "", "b": 4})", 4},
      {R"({"a": 1e300})", kMax},
      {R"({"a": -1e300})", std::numeric_limits<qint64>::min()},
      {R"({"a": 18446744073709551615})", kMax},
      {R"({"z": 5})", -1},
      {R"([1, 2])", -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(jsonPickInteger(parseJson(c.map), {"a", "b", "c"}, -1), c.expected) << c.map;
  }
  EXPECT_EQ(jsonPickInteger(parseJson("{}"), {"a"}), 0);
}

TEST(JsonPickTest, TextPickReturnsTheFirstNonBlankTextUntrimmed) {
  struct Case {
    const char* map;
    QString expected;
  };
  const Case cases[] = {
      {R"({"a": " 名字 ", "b": "x"})", QStringLiteral(" 名字 ")},
      {R"({"a": "  ", "b": null, "c": "x"})", QStringLiteral("x")},
      {R"({"a": 42})", QStringLiteral("42")},
      {R"({"a": 1.5})", QStringLiteral("1.5")},
      {R"({"a": false})", QStringLiteral("false")},
      {R"({"a": null})", QStringLiteral("无")},
      {R"("a")", QStringLiteral("无")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(jsonPickText(parseJson(c.map), {"a", "b", "c"}, QStringLiteral("无")), c.expected)
        << c.map;
  }
  EXPECT_EQ(jsonPickText(parseJson("{}"), {"a"}), QString());
}

TEST(JsonFirstTest, EachTextPickTakesTheFirstValueItAllows) {
  struct Case {
    const char* map;
    JsonText pick;
    std::optional<QString> expected;
  };
  const Case cases[] = {
      {R"({"a": null, "b": "", "c": " x "})", JsonText::nonEmpty, QStringLiteral(" x ")},
      {R"({"a": " ", "b": "x"})", JsonText::nonEmpty, QStringLiteral(" ")},
      {R"({"a": " ", "b": " x "})", JsonText::nonBlank, QStringLiteral(" x ")},
      {R"({"a": " ", "b": " x "})", JsonText::trimmed, QStringLiteral("x")},
      {R"({"a": 7, "b": "x"})", JsonText::trimmed, QStringLiteral("7")},
      {R"({"a": null, "b": "  "})", JsonText::nonBlank, std::nullopt},
      {R"({"z": "x"})", JsonText::nonEmpty, std::nullopt},
      {R"(["x"])", JsonText::nonEmpty, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(jsonFirstText(parseJson(c.map), {"a", "b", "c"}, c.pick), c.expected) << c.map;
  }
}

TEST(JsonFirstTest, ANullValueIsPassedOverUnlessItCountsAsPresent) {
  const Json map = parseJson(R"({"a": null, "b": 2})");
  const Json* skipped = jsonFirstPresent(map, {"a", "b"});
  ASSERT_NE(skipped, nullptr);
  EXPECT_EQ(*skipped, Json(2));
  const Json* given = jsonFirstPresent(map, {"a", "b"}, JsonNull::present);
  ASSERT_NE(given, nullptr);
  EXPECT_TRUE(given->is_null());
  EXPECT_EQ(jsonFirstPresent(parseJson("[1]"), {"a"}, JsonNull::present), nullptr);
}

}  // namespace
}  // namespace vorn
