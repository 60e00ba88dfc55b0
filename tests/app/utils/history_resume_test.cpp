// Which history entry the resume prompt offers, and how it shows the position.
#include "app/utils/history_resume.h"

#include <gtest/gtest.h>

#include "app/qstring_printer.h"
#include "platform/core/json.h"

namespace vorn {
namespace {

struct ResumeCase {
  const char* name;
  const char* history;
  const char* offeredId;  // nullptr: no prompt
};

TEST(HistoryResumeTest, OffersTheFirstEntryPast5000MsThatIsNotFinished) {
  const ResumeCase cases[] = {
      {"empty", R"([])", nullptr},
      {"exactly 5000 ms", R"([{"videoId":"a","positionMs":5000,"durationMs":100000}])", nullptr},
      {"5001 ms", R"([{"videoId":"a","positionMs":5001,"durationMs":100000}])", "a"},
      {"94 percent", R"([{"videoId":"a","positionMs":94000,"durationMs":100000}])", "a"},
      {"95 percent goes to the next",
       R"([{"videoId":"a","positionMs":95000,"durationMs":100000},
           {"videoId":"b","positionMs":6000,"durationMs":100000}])",
       "b"},
      {"no duration", R"([{"videoId":"a","positionMs":9000}])", "a"},
      {"duration 0", R"([{"videoId":"a","positionMs":9000,"durationMs":0}])", "a"},
      {"digit texts", R"([{"videoId":"a","positionMs":"96000","durationMs":"100000"},
                          {"videoId":"b","position_ms":"7000","duration_ms":" 100000 "}])",
       "b"},
      {"real numbers truncated", R"([{"videoId":"a","positionMs":5000.9,"durationMs":1e5}])", nullptr},
      {"all finished or short",
       R"([{"videoId":"a","positionMs":99000,"durationMs":100000},
           {"videoId":"b","positionMs":100},"not a map"])",
       nullptr},
  };
  for (const ResumeCase& test : cases) {
    const auto entry = history_resume::firstResumableEntry(Json::parse(test.history));
    if (!test.offeredId) {
      EXPECT_FALSE(entry) << test.name;
      continue;
    }
    ASSERT_TRUE(entry) << test.name;
    EXPECT_EQ((*entry)["videoId"], test.offeredId) << test.name;
  }
}

TEST(HistoryResumeTest, ThePositionIsMinutesUnderAnHourElseHours) {
  EXPECT_EQ(history_resume::formatPosition(725'000), QStringLiteral("12:05"));
  EXPECT_EQ(history_resume::formatPosition(65'000), QStringLiteral("1:05"));
  EXPECT_EQ(history_resume::formatPosition(3'725'000), QStringLiteral("1:02:05"));
  EXPECT_EQ(history_resume::formatPosition(0), QStringLiteral("0:00"));
}

TEST(HistoryResumeTest, TheCardShowsTitleEpisodeAndPosition) {
  const Json entry = Json::parse(
      R"({"vodName":"片名","episode_title":"第2集","position_ms":"3725000","thumbnailUrl":"/p.jpg"})");
  EXPECT_EQ(history_resume::titleOf(entry), QStringLiteral("片名"));
  EXPECT_EQ(history_resume::detailOf(entry), QStringLiteral("第2集 · 观看至 1:02:05"));
  EXPECT_EQ(history_resume::posterOf(entry), QStringLiteral("/p.jpg"));
  const Json bare = Json::parse(R"({"positionMs":725000})");
  EXPECT_EQ(history_resume::titleOf(bare), QStringLiteral("未知影片"));
  EXPECT_EQ(history_resume::detailOf(bare), QStringLiteral("观看至 12:05"));
}

}  // namespace
}  // namespace vorn
