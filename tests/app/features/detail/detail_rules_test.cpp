#include <gtest/gtest.h>

#include "app/qstring_printer.h"
#include "app/features/detail/detail_rules.h"
#include "platform/core/json.h"

namespace vorn {
namespace {

using namespace detail_rules;

TEST(DetailRulesTest, VideoIdComesFromTheFirstKeyThatGivesText) {
  struct Case {
    const char* video;
    const char* id;
  };
  const Case cases[] = {
      {R"({"vod_id": 1003})", "1003"},
      {R"({"vod_id": "  77 ", "id": 5})", "77"},
      {R"({"vod_id": "   ", "id": 5})", "5"},
      {R"({"vod_id": null, "videoId": 12.9})", "12"},
      {R"({"content_id": "c9"})", "c9"},
      {R"({"data": {"vod_id": " 42 "}})", " 42 "},
      {R"({"data": {"id": "  "}, "title": "x"})", ""},
      {R"({})", ""},
      {R"([1, 2])", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(videoIdOf(Json::parse(c.video)), QString::fromUtf8(c.id)) << c.video;
  }
}

TEST(DetailRulesTest, OnlyTrueNonZeroIntegersAndTheTextOneDisableASource) {
  struct Case {
    const char* source;
    bool disabled;
  };
  const Case cases[] = {
      {R"({"is_disabled": true})", true},   {R"({"is_disabled": 2})", true},
      {R"({"is_disabled": "1"})", true},    {R"({"is_disabled": "true"})", false},
      {R"({"is_disabled": 0})", false},     {R"({"is_disabled": "0"})", false},
      {R"({"is_disabled": false})", false}, {R"({"is_disabled": 1.0})", false},
      {R"({})", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isSourceDisabled(Json::parse(c.source)), c.disabled) << c.source;
  }
}

TEST(DetailRulesTest, StableCodeAndSourceResolution) {
  EXPECT_EQ(stableSourceCode(Json(1), Json("C")), "C");
  EXPECT_EQ(stableSourceCode(Json("lanzhou"), std::nullopt), "lanzhou");
  EXPECT_EQ(stableSourceCode(Json("2"), Json("")), "");
  EXPECT_EQ(stableSourceCode(std::nullopt, std::nullopt), "");

  // The service lists [A disabled, B, C]; the page keeps [B, C].
  const Json enabled = Json::parse(R"([{"source_code": "B"}, {"code": "C"}])");
  const std::vector<std::int64_t> positions{1, 2};
  struct Case {
    const char* code;
    std::int64_t remembered;
    std::int64_t index;
  };
  const Case cases[] = {
      {"C", 0, 1}, {"", 1, 0}, {"", 2, 1}, {"", 5, 0}, {"X", 1, 0}, {"", 0, 0}, {"", -1, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(resolveSourceIndex(enabled, positions, QString::fromUtf8(c.code), c.remembered),
              c.index)
        << c.code << " " << c.remembered;
  }
}

TEST(DetailRulesTest, ResumeAndWatchedThresholds) {
  EXPECT_FALSE(positionResumes(5000, 0));
  EXPECT_TRUE(positionResumes(5001, 0));
  EXPECT_TRUE(positionResumes(1189999, 1200000));
  EXPECT_FALSE(positionResumes(1190000, 1200000));

  struct Case {
    std::int64_t position;
    std::int64_t duration;
    bool watched;
  };
  const Case cases[] = {
      {80000, 100000, true},      {79999, 100000, false},  // 100 s: 80 %
      {480000, 600000, true},     {479999, 600000, false},  // 10 min: still the short rule
      {610000, 700000, true},     {609999, 700000, false},  // 11 min 40 s: the last 90 s
      {2160000, 2400000, true},   {2159999, 2400000, false},  // 40 min: 90 %
      {179999, 600001, false},    {541000, 600001, true},  // just over 10 min
      {4999, 6000, false},        {5000, 6000, true},  // short videos start at 5 s at least
      {0, 100000, false},         {50000, 0, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isWatchEligible(c.position, c.duration), c.watched)
        << c.position << " of " << c.duration;
  }
}

TEST(DetailRulesTest, GuestSettingsReadTheirTextAndOnlyFalseTurnsGuestsOff) {
  const Json config = Json::parse(
      R"({"free_videos_count": "5", "ads_per_unlock": "two", "videos_per_unlock": 7.0,
          "unlock_duration_minutes": -3})");
  EXPECT_EQ(guestSetting(config, "free_videos_count", 3), 5);
  EXPECT_EQ(guestSetting(config, "ads_per_unlock", 1), 1);
  EXPECT_EQ(guestSetting(config, "videos_per_unlock", 5), 5);
  EXPECT_EQ(guestSetting(config, "unlock_duration_minutes", 60), -3);
  EXPECT_EQ(guestSetting(Json::object(), "free_videos_count", 3), 3);

  for (const char* on : {R"({"enabled": 0})", R"({"enabled": "false"})", R"({})",
                         R"({"enabled": null})"}) {
    EXPECT_TRUE(guestViewingEnabled(Json::parse(on))) << on;
  }
  EXPECT_FALSE(guestViewingEnabled(Json::parse(R"({"enabled": false})")));
  EXPECT_TRUE(tvVipOnly(Json::parse(R"({"tv_vip_only": true})")));
  EXPECT_FALSE(tvVipOnly(Json::parse(R"({"tv_vip_only": 1})")));
}

}  // namespace
}  // namespace vorn
