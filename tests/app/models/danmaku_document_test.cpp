// Danmaku items and documents: the readers, the envelope, sampling, units, thinning and ranges.
#include <gtest/gtest.h>

#include <QList>
#include <string>

#include "app/models/danmaku_document.h"
#include "platform/core/errors.h"
#include "platform/core/json.h"
#include "platform/core/json_parse.h"

namespace vorn {
namespace {

Json parsed(const char* text) { return parseJson(text); }

std::string rejection(const Json& element) {
  try {
    DanmakuItem::fromJson(element);
    return "accepted";
  } catch (const platform::FormatError& error) {
    return error.what();
  }
}

Json timedItem(double time, const std::string& text = "x") {
  Json item = Json::object();
  item["time"] = time;
  item["text"] = text;
  return item;
}

Json listOfTimes(std::initializer_list<double> times) {
  Json list = Json::array();
  for (const double time : times) list.push_back(timedItem(time));
  return list;
}

std::vector<double> secondsOf(const DanmakuDocument& document) {
  std::vector<double> seconds;
  for (const DanmakuItem& item : document.items()) seconds.push_back(item.timeSeconds());
  return seconds;
}

TEST(DanmakuItemTest, ArrayAndObjectFormsReadEveryField) {
  const DanmakuItem array = DanmakuItem::fromJson(parsed(R"([12.5, "1", "#ff0000", 0, "hello"])"));
  EXPECT_EQ(array.timeSeconds(), 12.5);
  EXPECT_EQ(array.position(), "top");
  EXPECT_EQ(array.color(), 0xFF0000);
  EXPECT_EQ(array.text(), "hello");
  EXPECT_EQ(array.fontSize(), 14);
  EXPECT_EQ(DanmakuItem::fromJson(parsed(R"([1, 0, 0, 0, "a", 0, 0, "25"])")).fontSize(), 25);

  // Null counts as absent: the next key is consulted.
  const DanmakuItem object = DanmakuItem::fromJson(parsed(
      R"({"text": null, "content": " 你好 ", "time": null, "timestamp": "2500",
          "mode": "BOTTOM", "color": 16777215, "fontSize": 40})"));
  EXPECT_EQ(object.text(), "你好");
  EXPECT_EQ(object.rawTime(), 2500);
  EXPECT_EQ(object.timeSeconds(), 2.5);  // per item: above 1000 reads as milliseconds
  EXPECT_EQ(object.position(), "bottom");
  EXPECT_EQ(object.color(), 0xFFFFFF);
  EXPECT_EQ(object.fontSize(), 32);
}

TEST(DanmakuItemTest, FieldReadersFollowTheirRules) {
  struct ColourCase {
    const char* json;
    qint64 colour;
  };
  const ColourCase colours[] = {
      {R"("#fff")", 0x000FFF},   {R"("#FF8800")", 0xFF8800}, {"16711680", 0xFF0000},
      {"-1", 0xFFFFFF},          {"4294901760", 0xFF0000},   {R"("0x00ff00")", 0x00FF00},
      {R"(" 255 ")", 255},       {R"("255.0")", 0xFFFFFF},   {"255.0", 0xFFFFFF},
      {R"("blue")", 0xFFFFFF},   {"null", 0xFFFFFF},         {"true", 0xFFFFFF},
  };
  for (const auto& [json, colour] : colours) {
    const Json value = parsed(json);
    EXPECT_EQ(DanmakuItem::parseColor(&value), colour) << json;
  }
  EXPECT_EQ(DanmakuItem::parseColor(nullptr), 0xFFFFFF);

  struct TextCase {
    const char* json;
    const char* position;
  };
  const TextCase positions[] = {{R"("Top")", "top"}, {"1", "top"},       {R"("2")", "bottom"},
                                {"1.0", "right"},    {R"("x")", "right"}, {"null", "right"}};
  for (const auto& [json, position] : positions) {
    const Json value = parsed(json);
    EXPECT_EQ(DanmakuItem::parsePosition(&value), position) << json;
  }

  struct SizeCase {
    const char* json;
    double size;
  };
  const SizeCase sizes[] = {{"25", 25}, {R"("25")", 25}, {R"("25px")", 14}, {"3", 10},
                            {"99.5", 32}, {"null", 14}, {R"("NaN")", 14}, {R"("inf")", 14}};
  for (const auto& [json, size] : sizes) {
    const Json value = parsed(json);
    EXPECT_EQ(DanmakuItem::parseFontSize(&value), size) << json;
  }
}

TEST(DanmakuItemTest, UnreadableElementsAreRejectedWithTheirReason) {
  struct Case {
    const char* json;
    const char* reason;
  };
  const Case cases[] = {
      {"12", "invalid danmaku item"},
      {R"("text")", "invalid danmaku item"},
      {"null", "invalid danmaku item"},
      {R"([1, 0, 0, "a"])", "invalid danmaku item"},
      {R"([-1, 0, 0, 0, "a"])", "invalid danmaku time"},
      {R"(["abc", 0, 0, 0, "a"])", "invalid danmaku time"},
      {R"([null, 0, 0, 0, "a"])", "invalid danmaku time"},
      {R"({"text": "a"})", "invalid danmaku time"},
      {R"(["Infinity", 0, 0, 0, "a"])", "invalid danmaku time"},
      {R"([1, 0, 0, 0, "   "])", "empty danmaku text"},
      {R"({"time": 1, "text": null})", "empty danmaku text"},
  };
  for (const auto& [json, reason] : cases) EXPECT_EQ(rejection(parsed(json)), reason) << json;
}

TEST(DanmakuItemTest, TextIsCutToCodePointsNotUnits) {
  QString longText;
  for (int i = 0; i < 200; ++i) longText += QString::fromUtf8("😀");
  Json item = timedItem(1);
  item["text"] = longText.toStdString();
  const DanmakuItem read = DanmakuItem::fromJson(item);
  EXPECT_EQ(read.text().size(), 240);  // 120 emoji, two units each
  EXPECT_EQ(read.text().toUcs4().size(), 120);
}

TEST(DanmakuDocumentTest, EnvelopeIsOpenedUpToFourObjects) {
  struct Case {
    const char* json;
    std::size_t count;
  };
  const Case cases[] = {
      {R"([[1, 0, 0, 0, "a"]])", 1},
      {R"({"data": [[1, 0, 0, 0, "a"]]})", 1},
      {R"({"data": {"list": [[1, 0, 0, 0, "a"]]}})", 1},
      {R"({"danmaku": null, "data": [[1, 0, 0, 0, "a"]]})", 1},
      {R"({"a": {"b": [[1, 0, 0, 0, "a"]]}})", 0},
      {R"({"data": {"data": {"data": {"data": [[1, 0, 0, 0, "a"]]}}}})", 1},
      {R"({"data": {"data": {"data": {"data": {"data": [[1, 0, 0, 0, "a"]]}}}}})", 0},
      {R"({"code": 0, "danmuku": "none"})", 0},
      {R"("just text")", 0},
      {R"([[1, 0, 0, 0, ""], 7, [2, 0, 0, 0, "ok"], [-3, 0, 0, 0, "bad"]])", 1},
  };
  for (const auto& [json, count] : cases) {
    EXPECT_EQ(DanmakuDocument::fromJson(parsed(json))->items().size(), count) << json;
  }
}

TEST(DanmakuDocumentTest, UnitDecisionCoversTheWholeDocument) {
  struct Case {
    Json list;
    std::vector<double> seconds;
  };
  Json manyMilliseconds = Json::array();
  std::vector<double> manySeconds;
  for (int i = 0; i < 120; ++i) {
    manyMilliseconds.push_back(timedItem(i * 500.0));
    manySeconds.push_back(i * 0.5);
  }
  const Case cases[] = {
      // Three items, few gaps, p90 small: seconds, even above 1000.
      {listOfTimes({1500, 1600, 1700}), {1500, 1600, 1700}},
      // Fewer than three: each by its own rule.
      {listOfTimes({1500, 1600}), {1.5, 1.6}},
      // A short document keeps per-item times but still comes out in seconds order.
      {listOfTimes({999, 1500}), {1.5, 999}},
      // p90 over 100,000: milliseconds.
      {listOfTimes({10, 500, 2000000}), {0.01, 0.5, 2000}},
      // 100 or more items with a median gap over 100: milliseconds.
      {manyMilliseconds, manySeconds},
  };
  for (const auto& [list, seconds] : cases) {
    EXPECT_EQ(secondsOf(*DanmakuDocument::fromJson(list)), seconds) << list.dump();
  }
}

TEST(DanmakuDocumentTest, EachWholeSecondKeepsItsFirstTwelve) {
  Json list = Json::array();
  for (int i = 29; i >= 0; --i) list.push_back(timedItem(5 + i / 100.0, std::to_string(i)));
  list.push_back(timedItem(6.0, "next second"));
  const DanmakuDocumentPtr document = DanmakuDocument::fromJson(list);
  ASSERT_EQ(document->items().size(), 13u);
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(document->items()[std::size_t(i)].text(), QString::number(i));
  }
  EXPECT_EQ(document->items().back().text(), "next second");
}

TEST(DanmakuDocumentTest, LargeDocumentsAreSampledTheSameWayEveryTime) {
  Json list = Json::array();
  for (int i = 0; i < 25000; ++i) list.push_back(Json::array({i, 0, 0, 0, std::to_string(i)}));
  const DanmakuDocumentPtr first = DanmakuDocument::fromJson(list);
  const DanmakuDocumentPtr second = DanmakuDocument::fromJson(list);
  ASSERT_EQ(first->items().size(), 20000u);
  ASSERT_EQ(second->items().size(), 20000u);
  bool sameSample = true;
  bool tookLateItems = false;
  for (std::size_t i = 0; i < first->items().size(); ++i) {
    sameSample = sameSample && first->items()[i].text() == second->items()[i].text();
    tookLateItems = tookLateItems || first->items()[i].rawTime() >= 20000;
  }
  EXPECT_TRUE(sameSample);
  EXPECT_TRUE(tookLateItems);
}

TEST(DanmakuDocumentTest, RangesIncludeBothEndsAndKeepTheLastItems) {
  const DanmakuDocumentPtr document =
      DanmakuDocument::fromJson(listOfTimes({5, 10, 12, 15, 18, 20, 25}));
  struct Case {
    double from;
    double to;
    std::optional<int> maxItems;
    std::vector<double> seconds;
  };
  const Case cases[] = {
      {10, 20, std::nullopt, {10, 12, 15, 18, 20}},
      {10, 20, 3, {15, 18, 20}},
      {0, 4, std::nullopt, {}},
      {26, 30, std::nullopt, {}},
      {21, 24, std::nullopt, {}},
      {25, 25, std::nullopt, {25}},
  };
  for (const auto& [from, to, maxItems, seconds] : cases) {
    std::vector<double> found;
    for (const DanmakuItem& item : document->inRange(from, to, maxItems)) {
      found.push_back(item.timeSeconds());
    }
    EXPECT_EQ(found, seconds) << from << ".." << to;
  }
  EXPECT_TRUE(DanmakuDocument::empty()->inRange(0, 100).empty());
}

}  // namespace
}  // namespace vorn
