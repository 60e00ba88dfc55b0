// How the history and favourites pages read and word their entries.
#include <gtest/gtest.h>

#include "app/qstring_printer.h"
#include "app/features/library/favorites_screen_rules.h"
#include "app/features/library/history_screen_rules.h"

namespace vorn {
namespace {

using Json = vorn::Json;

TEST(HistoryScreenRules, ProgressLinesBarsAndDurations) {
  struct Case {
    qint64 position, duration;
    const char* text;
    std::optional<double> bar;
  };
  const Case cases[] = {
      {65'000, 130'000, "1:05 / 2:10 · 50%", 0.5},
      {65'000, 0, "观看至 1:05", std::nullopt},
      {0, 130'000, "", std::nullopt},
      // Stored past the media's end: watched to the end.
      {200'000, 130'000, "2:10 / 2:10 · 100%", 1.0},
      {2'980'000, 15'000, "0:15 / 0:15 · 100%", 1.0},
      {3'725'000, 7'200'000, "1:02:05 / 2:00:00 · 52%", 3'725'000.0 / 7'200'000.0},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(history_screen::progressText(test.position, test.duration),
              QString::fromUtf8(test.text))
        << test.position;
    EXPECT_EQ(history_screen::progressFraction(test.position, test.duration), test.bar)
        << test.position;
  }
  EXPECT_EQ(history_screen::formatDuration(3'725'000), QStringLiteral("1:02:05"));
  EXPECT_EQ(history_screen::formatDuration(59'999), QStringLiteral("0:59"));
}

TEST(HistoryScreenRules, WatchedLabelsCountWhole24HourPeriods) {
  const QDateTime now(QDate(2025, 3, 10), QTime(22, 0));  // local time
  const auto at = [](const QDateTime& time) { return time.toMSecsSinceEpoch(); };
  struct Case {
    const char* name;
    QDateTime watched;
    const char* label;
  };
  const Case cases[] = {
      {"yesterday 23:00 is less than a day ago", QDateTime(QDate(2025, 3, 9), QTime(23, 0)),
       "今天 23:00"},
      {"an hour ahead", now.addSecs(3600), "今天 23:00"},
      {"one day", QDateTime(QDate(2025, 3, 9), QTime(8, 5)), "昨天 08:05"},
      {"six days", now.addDays(-6), "6天前"},
      {"seven days", now.addDays(-7), "3-3"},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(history_screen::watchedLabel(at(test.watched), now), QString::fromUtf8(test.label))
        << test.name;
  }
  EXPECT_EQ(history_screen::watchedLabel(0, now), QString());
}

TEST(HistoryScreenRules, EntriesAreReadByTheirFirstPresentKey) {
  const Json vodNameOnly = {{"vodName", "旧名字"}, {"thumbnailUrl", "/p.png"}, {"position_ms", 5000}};
  EXPECT_EQ(history_screen::readEntry(vodNameOnly).title, QStringLiteral("旧名字"));
  EXPECT_EQ(history_screen::readEntry(vodNameOnly).poster, QStringLiteral("/p.png"));
  EXPECT_EQ(history_screen::readEntry(vodNameOnly).positionMs, 5000);
  // An empty text is a value; null is not.
  EXPECT_EQ(history_screen::readEntry({{"title", ""}, {"vodName", "x"}}).title, QString());
  EXPECT_EQ(history_screen::readEntry({{"title", nullptr}, {"vodName", "x"}}).title,
            QStringLiteral("x"));
  EXPECT_EQ(history_screen::readEntry(Json::object()).title, QStringLiteral("未知影片"));

  EXPECT_EQ(history_screen::videoIdOf({{"vod_id", " 42 "}}), QStringLiteral("42"));
  EXPECT_EQ(history_screen::videoIdOf({{"videoId", "  "}, {"id", 7}}), QStringLiteral("7"));
  EXPECT_EQ(history_screen::videoIdOf({{"title", "无编号"}}), QString());

  const Json entry = {{"videoId", "9"}, {"vodName", "片名"}, {"thumbnailUrl", "/t.png"},
                      {"sourceIndex", "1"}, {"positionMs", 10}};
  Json expected = entry;
  expected["title"] = "片名";
  expected["poster"] = "/t.png";
  EXPECT_EQ(history_screen::openedVideo(entry), expected);
}

TEST(FavoritesScreenRules, RemovedEntriesFollowTheirTimes) {
  // Times without a zone are local: the local text of an instant a minute
  // after 02:00 UTC.
  const QString localLater =
      QDateTime(QDate(2025, 3, 1), QTime(2, 1), Qt::UTC).toLocalTime().toString(Qt::ISODate);
  struct Case {
    const char* name;
    Json entry;
    bool removed;
  };
  const Case cases[] = {
      {"equal times", {{"deleteOpAt", "2025-03-01T10:00:00Z"}, {"favoriteOpAt", "2025-03-01T10:00:00Z"}}, true},
      {"added again later", {{"deleteOpAt", "2025-03-01T10:00:00Z"}, {"favoriteOpAt", "2025-03-01T10:06:00Z"}}, false},
      {"deletedAt only", {{"deletedAt", "2025-03-01T10:00:00Z"}}, true},
      {"no deletion", {{"favoriteOpAt", "2025-03-01T10:00:00Z"}}, false},
      {"empty deletion", {{"deleteOpAt", ""}, {"deletedAt", "2025-03-01T10:00:00Z"}}, false},
      {"unreadable deletion", {{"deleteOpAt", "昨天"}}, false},
      {"unreadable addition", {{"deleteOpAt", "2025-03-01T10:00:00Z"}, {"dateAdded", "later"}}, true},
      {"zone against zone", {{"deleteOpAt", "2025-03-01T10:00:00+08:00"}, {"favoriteOpAt", "2025-03-01T02:30:00Z"}}, false},
      {"no zone against a zone", {{"deleteOpAt", "2025-03-01T02:00:00Z"}, {"favoriteOpAt", localLater.toStdString()}}, false},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(favorites_screen::isDeleted(test.entry), test.removed) << test.name;
  }
}

TEST(FavoritesScreenRules, CardMapsTakeTheFirstPresentKey) {
  struct Case {
    const char* name;
    Json entry;
    Json card;
  };
  const Case cases[] = {
      {"device entry",
       {{"id", "1"}, {"title", "片"}, {"cover", "c"}, {"poster", "p"}, {"typeName", "电影"},
        {"vodType", "1"}, {"remarks", "HD"}},
       {{"id", "1"}, {"vod_id", "1"}, {"vod_name", "片"}, {"title", "片"}, {"vod_pic", "c"},
        {"poster", "c"}, {"type_name", "电影"}, {"remarks", "HD"}}},
      {"server names",
       {{"vod_id", 5}, {"vodName", "名"}, {"poster", "p"}, {"vodType", "2"}},
       {{"id", 5}, {"vod_id", 5}, {"vod_name", "名"}, {"title", "名"}, {"vod_pic", "p"},
        {"poster", "p"}, {"type_name", "2"}, {"remarks", ""}}},
      {"empty and null",
       {{"id", nullptr}, {"vod_id", "6"}, {"title", ""}, {"vodName", "不用"}},
       {{"id", "6"}, {"vod_id", "6"}, {"vod_name", ""}, {"title", ""}, {"vod_pic", ""},
        {"poster", ""}, {"type_name", ""}, {"remarks", ""}}},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(favorites_screen::toVideoCardFormat(test.entry), test.card) << test.name;
  }
}

}  // namespace
}  // namespace vorn
