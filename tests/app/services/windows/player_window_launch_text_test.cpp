// The player window's launch text and the pure helpers around it.
#include <gtest/gtest.h>

#include <limits>

#include "app/services/windows/player_window_service.h"
#include "support/deep_json.h"

namespace vorn {
namespace {

using Json = vorn::Json;
using Service = PlayerWindowService;

TEST(PlayerWindowLaunchTextTest, EncodeKeepsMemberOrderAndKinds) {
  const Json video = Json::parse(R"({"vod_name":"澜屿","vod_id":42,"score":8.0,"tags":["a"]})");
  const QString text = Service::encodeVideo(video, QRectF(10, 20.5, 1440, 900));
  EXPECT_EQ(text.toStdString(),
            R"({"businessId":"player_window",)"
            R"("video":{"vod_name":"澜屿","vod_id":42,"score":8.0,"tags":["a"]},)"
            R"("bounds":{"left":10.0,"top":20.5,"width":1440.0,"height":900.0}})");

  EXPECT_TRUE(Service::isPlayerWindow(text));
  EXPECT_EQ(Service::decodeVideo(text)->dump(), video.dump());
  EXPECT_EQ(Service::decodeWindowBounds(text), QRectF(10, 20.5, 1440, 900));
  EXPECT_EQ(Service::videoId(*Service::decodeVideo(text)), "42");
}

TEST(PlayerWindowLaunchTextTest, OnlyAPlayerWindowObjectIsAPlayerWindow) {
  const char* const notPlayer[] = {
      "",
      "not json",
      "[]",
      "\"player_window\"",
      R"({"businessId":"main"})",
      R"({"businessId":1})",
      R"({"video":{}})",
      R"({"businessId":"player_window")",
  };
  for (const char* text : notPlayer) {
    EXPECT_FALSE(Service::isPlayerWindow(QString::fromUtf8(text))) << text;
  }
  EXPECT_TRUE(Service::isPlayerWindow(R"({"businessId":"player_window"})"));
}

TEST(PlayerWindowLaunchTextTest, ATextNestedTooDeepIsRefusedWhole) {
  const QString text = QString::fromStdString(testing::withNestedJson(
      R"({"businessId":"player_window","video":{"vod_id":42,"extra":@},)"
      R"("bounds":{"left":0,"top":0,"width":8,"height":6}})",
      "@", testing::kOverflowingDepth));
  EXPECT_FALSE(Service::isPlayerWindow(text));
  EXPECT_EQ(Service::decodeVideo(text), std::nullopt);
  EXPECT_EQ(Service::decodeWindowBounds(text), std::nullopt);
  EXPECT_EQ(Service::decodeWindowBounds(Json(text.toStdString())), std::nullopt);
}

TEST(PlayerWindowLaunchTextTest, DecodeVideoGivesTheMapOrNothing) {
  struct Case {
    const char* text;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {R"({"businessId":"player_window","video":{"id":"7","n":null}})", R"({"id":"7","n":null})"},
      {R"({"video":{}})", "{}"},
      {R"({"businessId":"player_window","video":[1]})", std::nullopt},
      {R"({"businessId":"player_window","video":"7"})", std::nullopt},
      {R"({"businessId":"player_window"})", std::nullopt},
      {"[]", std::nullopt},
      {"{", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto video = Service::decodeVideo(QString::fromUtf8(c.text));
    ASSERT_EQ(video.has_value(), c.expected.has_value()) << c.text;
    if (video) {
      EXPECT_EQ(video->dump(), *c.expected) << c.text;
    }
  }
}

TEST(PlayerWindowLaunchTextTest, DecodeBoundsNeedsFourFiniteNumbersAndAPositiveSize) {
  struct Case {
    const char* bounds;
    std::optional<QRectF> expected;
  };
  const Case cases[] = {
      {R"({"left":0,"top":0,"width":800,"height":600})", QRectF(0, 0, 800, 600)},
      {R"({"left":-1920.5,"top":10,"width":0.5,"height":1e3})", QRectF(-1920.5, 10, 0.5, 1000)},
      {R"({"left":0,"top":0,"width":0,"height":10})", std::nullopt},
      {R"({"left":0,"top":0,"width":10,"height":-1})", std::nullopt},
      {R"({"left":0,"top":0,"width":"800","height":600})", std::nullopt},
      {R"({"left":0,"top":0,"width":800})", std::nullopt},
      {R"({"left":null,"top":0,"width":800,"height":600})", std::nullopt},
      {R"({"left":true,"top":0,"width":800,"height":600})", std::nullopt},
      {R"([0,0,800,600])", std::nullopt},
  };
  for (const auto& c : cases) {
    const std::string text = std::string(R"({"bounds":)") + c.bounds + "}";
    // As a launch text, as a map, and as a text value holding the JSON.
    const Json map = Json::parse(text);
    EXPECT_EQ(Service::decodeWindowBounds(QString::fromStdString(text)), c.expected) << text;
    EXPECT_EQ(Service::decodeWindowBounds(map), c.expected) << text;
    EXPECT_EQ(Service::decodeWindowBounds(Json(text)), c.expected) << text;
  }
  // JSON text cannot carry a non-finite number; a map can.
  EXPECT_EQ(Service::decodeWindowBounds(
                QStringLiteral(R"({"bounds":{"left":1e400,"top":0,"width":8,"height":6}})")),
            std::nullopt);
  for (const double odd :
       {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::quiet_NaN()}) {
    for (const char* member : {"left", "top", "width", "height"}) {
      Json map = Json::parse(R"({"bounds":{"left":0,"top":0,"width":8,"height":6}})");
      map["bounds"][member] = odd;
      EXPECT_EQ(Service::decodeWindowBounds(map), std::nullopt) << member << " " << odd;
    }
  }
  EXPECT_EQ(Service::decodeWindowBounds(QStringLiteral("not json")), std::nullopt);
  EXPECT_EQ(Service::decodeWindowBounds(Json(nullptr)), std::nullopt);
  EXPECT_EQ(Service::decodeWindowBounds(Json::parse(R"({"bounds":"x"})")), std::nullopt);

  // Encoded bounds decode to the same rectangle.
  const QRectF bounds(-100.25, 50, 1440, 900);
  EXPECT_EQ(Service::decodeWindowBounds(Json{{"bounds", Service::encodeWindowBounds(bounds)}}),
            bounds);
}

TEST(PlayerWindowLaunchTextTest, VideoIdIsTheFirstNonEmptyKeyInOrder) {
  struct Case {
    const char* video;
    const char* expected;
  };
  const Case cases[] = {
      {R"({"vod_id":"  ","id":12})", "12"},
      {R"({"id":"b","vod_id":" a "})", "a"},
      {R"({"vod_id":null,"vodId":"c"})", "c"},
      {R"({"content_id":"k","item_id":"j","movie_id":"i","vodID":"h","vid":"g"})", "g"},
      {R"({"video_id":"f","videoId":"e"})", "e"},
      {R"({"content_id":7.5})", "7.5"},
      {R"({"name":"no id"})", ""},
      {R"({"vod_id":""})", ""},
      {R"([{"vod_id":"1"}])", ""},
      {"null", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Service::videoId(Json::parse(c.video)).toStdString(), c.expected) << c.video;
  }
}

}  // namespace
}  // namespace vorn
