#include <gtest/gtest.h>

#include "app/models/captcha_track.h"
#include "platform/core/json.h"

namespace vorn {
namespace {

// A track whose point i has "x" i and "t" 1000 + i, so an index reads back.
Json numberedTrack(int points) {
  Json track = Json::array();
  for (int i = 0; i < points; ++i) track.push_back(captchaTrackPoint(i, 1000 + i));
  return track;
}

std::vector<int> indicesOf(const Json& track) {
  std::vector<int> indices;
  for (const Json& point : track) indices.push_back(static_cast<int>(point["x"].get<double>()));
  return indices;
}

TEST(CaptchaTrackTest, ShortTracksAreSentAsRecorded) {
  for (int points : {0, 1, 2, 99, 100}) {
    const Json track = numberedTrack(points);
    EXPECT_EQ(thinCaptchaTrack(track), track) << points;
  }
}

TEST(CaptchaTrackTest, LongTracksAreThinnedToTheFirstTheRoundedStepsAndTheLast) {
  struct Case {
    int points;
    double step;
  };
  for (const Case c : {Case{101, 99.0 / 98}, Case{149, 1.5}, Case{150, 148.0 / 98},
                       Case{1000, 998.0 / 98}}) {
    const std::vector<int> kept = indicesOf(thinCaptchaTrack(numberedTrack(c.points)));
    ASSERT_EQ(kept.size(), 100u) << c.points;
    EXPECT_EQ(kept.front(), 0);
    EXPECT_EQ(kept.back(), c.points - 1);
    for (int j = 1; j <= 98; ++j) {
      EXPECT_EQ(kept[j], static_cast<int>(std::round(j * c.step))) << c.points << " j=" << j;
    }
  }
  // A half goes away from zero: with s = 1.5, j = 3 takes index 4.5 → 5, not
  // the even 4 of banker's rounding.
  EXPECT_EQ(indicesOf(thinCaptchaTrack(numberedTrack(149)))[3], 5);
  // Points keep both entries and their order of time.
  const Json thinned = thinCaptchaTrack(numberedTrack(101));
  EXPECT_EQ(thinned[1], captchaTrackPoint(1, 1001));
}

TEST(CaptchaTrackTest, AnglesRoundHalvesAwayFromZero) {
  struct Case {
    double degrees;
    int sent;
  };
  for (const Case c : {Case{12.5, 13}, Case{12.4, 12}, Case{0.5, 1}, Case{359.5, 360},
                       Case{360, 360}, Case{0, 0}, Case{2.5, 3}}) {
    EXPECT_EQ(roundCaptchaAngle(c.degrees), c.sent) << c.degrees;
  }
}

}  // namespace
}  // namespace vorn
