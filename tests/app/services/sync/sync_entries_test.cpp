// The rules over favourites, statistics and history items.
#include <gtest/gtest.h>

#include <QDateTime>
#include <vector>

#include "app/qstring_printer.h"
#include "app/services/sync/favorite_entries.h"
#include "app/services/sync/watch_history_items.h"
#include "platform/core/errors.h"
#include "platform/core/json.h"

namespace vorn {
namespace {

using Json = vorn::Json;

Json entry(const char* id, const char* added, const char* deleted = nullptr) {
  Json value = {{"id", id}, {"title", std::string("t-") + id}};
  if (added) value["favoriteOpAt"] = added;
  if (deleted) value["deleteOpAt"] = deleted;
  return value;
}

// The UTC text of a local wall-clock time one minute later, so that a time
// without a zone can be compared with a zoned one.
std::string utcMinuteAfterLocal(const char* localText) {
  const QDateTime local = QDateTime::fromString(QString::fromLatin1(localText), Qt::ISODate);
  return local.addSecs(60).toUTC().toString(Qt::ISODateWithMs).toStdString();
}

TEST(FavoriteEntriesTest, TheLatestOperationWinsAndATieGoesToTheTombstone) {
  const std::string laterInUtc = utcMinuteAfterLocal("2025-01-01T10:00:00");
  struct Case {
    const char* name;
    Json stored;
    Json server;
    const char* winner;  // "stored" or "server"
  };
  const std::vector<Case> cases = {
      {"an entry of 10:00 against a tombstone of 10:05",
       entry("v", "2025-01-01T10:00:00Z"),
       entry("v", "2025-01-01T09:00:00Z", "2025-01-01T10:05:00Z"), "server"},
      {"a tombstone of 10:05 against an addition of 10:06",
       entry("v", nullptr, "2025-01-01T10:05:00Z"), entry("v", "2025-01-01T10:06:00Z"), "server"},
      {"an entry and a tombstone of the same time", entry("v", "2025-01-01T10:00:00Z"),
       entry("v", nullptr, "2025-01-01T10:00:00Z"), "server"},
      {"a stored tombstone and an entry of the same time",
       entry("v", nullptr, "2025-01-01T10:00:00Z"), entry("v", "2025-01-01T10:00:00Z"), "stored"},
      {"an entry without any time loses to a dated one", entry("v", nullptr),
       entry("v", "1999-01-01T00:00:00Z"), "server"},
      {"a time without a zone is local time", entry("v", "2025-01-01T10:00:00"),
       entry("v", nullptr, laterInUtc.c_str()), "server"},
      {"a later local time wins over an earlier zoned one", entry("v", "2025-01-01T10:02:00"),
       entry("v", nullptr, laterInUtc.c_str()), "stored"},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(row.name);
    const auto merged = favorite_entries::merged({row.stored}, {row.server});
    ASSERT_EQ(merged.size(), 1u);
    EXPECT_EQ(merged.front(), std::string(row.winner) == "stored" ? row.stored : row.server);
  }
}

TEST(FavoriteEntriesTest, TombstonesAreDeletionsNotLaterThanTheAddition) {
  EXPECT_TRUE(favorite_entries::isTombstone(
      entry("v", "2025-01-01T10:00:00Z", "2025-01-01T10:00:00Z")));
  EXPECT_FALSE(favorite_entries::isTombstone(
      entry("v", "2025-01-01T10:01:00Z", "2025-01-01T10:00:00Z")));
  EXPECT_TRUE(favorite_entries::isTombstone({{"id", "v"}, {"deletedAt", "2025-01-01"}}));
  EXPECT_FALSE(favorite_entries::isTombstone({{"id", "v"}, {"deleteOpAt", "yesterday"}}));
}

TEST(FavoriteEntriesTest, TheMergeKeepsTombstonesSortsLatestFirstAndSkipsEntriesWithoutId) {
  const std::vector<Json> local = {entry("a", "2025-01-01T10:00:00Z"),
                                   {{"title", "no id"}, {"favoriteOpAt", "2030-01-01T00:00:00Z"}}};
  const std::vector<Json> server = {entry("b", nullptr, "2025-01-02T10:00:00Z"),
                                    {{"vod_id", 7}, {"dateAdded", "2025-01-03T10:00:00Z"}}};
  const auto merged = favorite_entries::merged(local, server);
  ASSERT_EQ(merged.size(), 3u);
  EXPECT_EQ(favorite_entries::idOf(merged[0]), "7");
  EXPECT_EQ(favorite_entries::idOf(merged[1]), "b");
  EXPECT_EQ(favorite_entries::idOf(merged[2]), "a");
}

TEST(WatchStatisticsTest, LargerTotalAndUnionOfVideos) {
  const auto stored = WatchStatistics::normalized(
      {{"total_seconds", 500}, {"unique_video_ids", {"a", "b", "", "a"}}});
  const auto server =
      WatchStatistics::normalized({{"totalWatchSeconds", "300"}, {"uniqueVideoIds", {"b", 3}}});
  EXPECT_EQ(stored, (WatchStatistics{500, {"a", "b"}}));
  EXPECT_EQ(server, (WatchStatistics{300, {"b", "3"}}));
  EXPECT_EQ(WatchStatistics::merged(stored, server), (WatchStatistics{500, {"a", "b", "3"}}));
  EXPECT_EQ(WatchStatistics::merged(server, stored).totalSeconds, 500);
  EXPECT_EQ(WatchStatistics::merged(stored, server).toJson(),
            Json::parse(R"({"total_seconds": 500, "unique_video_ids": ["a", "b", "3"]})"));
  EXPECT_THROW(WatchStatistics::normalized({{"uniqueVideoIds", "a,b"}}), platform::FormatError);
}

TEST(WatchStatisticsTest, ANullUnderTheFirstNameIsTheValueGiven) {
  const auto statistics = WatchStatistics::normalized(
      {{"totalWatchSeconds", nullptr}, {"total_seconds", 500}, {"unique_video_ids", {"a"}}});
  EXPECT_EQ(statistics, (WatchStatistics{0, {"a"}}));
  EXPECT_THROW(WatchStatistics::normalized({{"uniqueVideoIds", nullptr}, {"unique_video_ids", {"a"}}}),
               platform::FormatError);
}

TEST(WatchHistoryItemsTest, AServerItemBecomesALocalEntryWhateverNamesItUses) {
  const Json camel = Json::parse(R"({"vodId": 12, "vodName": "长街灯火", "thumbnailUrl": "p.png",
      "vodType": 2, "sourceIndex": "1", "sourceCode": "qingyu", "episodeIndex": "4",
      "progress": 61.9, "duration": "1200", "lastWatchTime": "2025-01-01T00:00:01.500Z"})");
  const Json snake = Json::parse(R"({"vod_id": "12", "vod_name": "长街灯火", "cover": "p.png",
      "vod_type": "2", "source_index": 1, "source_code": "qingyu", "episode_index": 4,
      "progress_seconds": 61, "duration_seconds": 1200, "last_watch_time": "2025-01-01T08:00:01.500+08:00"})");
  const Json expected = Json::parse(R"({"videoId": "12", "title": "长街灯火", "poster": "p.png",
      "type": "电视剧", "episodeTitle": "第5集", "sourceIndex": "1", "sourceCode": "qingyu",
      "episodeIndex": "4", "positionMs": 61000, "durationMs": 1200000,
      "watchedAt": 1735689601500})");
  EXPECT_EQ(watch_history_items::localEntry(camel), expected);
  EXPECT_EQ(watch_history_items::localEntry(snake), expected);

  const Json bare = watch_history_items::localEntry({{"id", "9"}, {"vodType", 7}});
  EXPECT_EQ(bare, Json::parse(R"({"videoId": "9", "title": "", "poster": "", "type": "",
      "episodeTitle": "", "sourceIndex": "0", "sourceCode": "", "episodeIndex": "",
      "positionMs": 0, "durationMs": 0, "watchedAt": 0})"));
}

TEST(WatchHistoryItemsTest, AnUploadedProgressNeverPassesAKnownDuration) {
  struct Case {
    qint64 positionMs;
    qint64 durationMs;
    qint64 progress;
    qint64 duration;
  };
  const Case cases[] = {
      {2980000, 15000, 15, 15},
      {14999, 15000, 14, 15},
      {2980000, 0, 2980, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.positionMs);
    HistoryEntryFields fields;
    fields.videoId = QStringLiteral("1001");
    fields.positionMs = c.positionMs;
    fields.durationMs = c.durationMs;
    const Json item = watch_history_items::uploadItem(fields, std::chrono::system_clock::now());
    EXPECT_EQ(item["progress"], c.progress);
    EXPECT_EQ(item["duration"], c.duration);
  }
}

TEST(WatchHistoryItemsTest, TypeCodesAndVideoIds) {
  const std::vector<std::pair<const char*, int>> types = {
      {"movie", 1}, {"电影", 1}, {"TV", 2}, {"电视剧", 2}, {"Variety", 3},
      {"综艺", 3},  {"anime", 4}, {"动漫", 4}, {"纪录片", 0}, {"", 0}};
  for (const auto& [type, code] : types) {
    EXPECT_EQ(watch_history_items::typeCode(QString::fromUtf8(type)), code) << type;
  }
  EXPECT_EQ(watch_history_items::videoIdOf({{"vodId", " "}, {"video_id", 5}}), "5");
  EXPECT_EQ(watch_history_items::videoIdOf({{"title", "x"}}), "");
}

}  // namespace
}  // namespace vorn
