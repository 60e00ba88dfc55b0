// Categories, search and rankings: filters, order and paging.
#include <QSet>

#include "support_tests/catalogue/catalogue_fixture.h"

namespace vorn::testing {
namespace {

using Json = vorn::Json;

class ListingTest : public CatalogueTest {
 protected:
  static QString encoded(const QString& text) {
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
  }
  static std::vector<qint64> ids(const Json& list) {
    std::vector<qint64> result;
    for (const Json& item : list) result.push_back(item["vod_id"].get<qint64>());
    return result;
  }
};

TEST_F(ListingTest, CategoryFiltersNarrowTheListing) {
  struct Case {
    QString query;
    std::function<bool(const Json& video)> holds;
  };
  const std::vector<Case> cases = {
      {"type=2", [](const Json& v) { return v["type_id"] == 2; }},
      {"type=1&areas=" + encoded("美国"),
       [](const Json& v) { return v["type_id"] == 1 && v["vod_area"] == "美国"; }},
      {"type=2&classes=" + encoded("古装"),
       [](const Json& v) {
         return v["vod_class"].get<std::string>().find("古装") != std::string::npos;
       }},
      {"type=0&years=2025", [](const Json& v) { return v["vod_year"] == "2025"; }},
      {"type=0&years=" + encoded("更早"), [](const Json& v) { return v["vod_year"] < "2019"; }},
  };
  for (const Case& entry : cases) {
    SCOPED_TRACE(entry.query.toStdString());
    const Json data = call("GET", "/api/category?" + entry.query + "&page=1&limit=45").data();
    if (entry.query.contains("years=%E6%9B%B4%E6%97%A9")) {
      EXPECT_TRUE(data["list"].empty()) << "the sample data has nothing before 2019";
    } else {
      ASSERT_FALSE(data["list"].empty());
    }
    EXPECT_EQ(data["total"], data["list"].size());
    for (const Json& video : data["list"]) EXPECT_TRUE(entry.holds(video)) << video.dump();
  }
  EXPECT_EQ(call("GET", "/api/category?type=0&page=1&limit=45").data()["total"], 45);
  EXPECT_EQ(call("GET", "/api/category?type=77").data()["list"].size(), 0u);
}

TEST_F(ListingTest, CategoryPagesFollowOneAnotherInTheChosenOrder) {
  std::vector<qint64> paged;
  for (int page = 1; page <= 3; ++page) {
    const Json data =
        call("GET", QStringLiteral("/api/category?type=0&sort=score&page=%1&limit=20").arg(page))
            .data();
    for (qint64 id : ids(data["list"])) paged.push_back(id);
    EXPECT_EQ(data["has_more"], page < 3);
  }
  EXPECT_EQ(paged.size(), 45u);
  EXPECT_EQ(QSet<qint64>(paged.begin(), paged.end()).size(), 45);

  const Json all = call("GET", "/api/category?type=0&sort=score&page=1&limit=100").data()["list"];
  for (std::size_t i = 1; i < all.size(); ++i) {
    EXPECT_GE(all[i - 1]["vod_score"].get<double>(), all[i]["vod_score"].get<double>());
  }
  const Json newest = call("GET", "/api/category?type=0&page=1&limit=15").data()["list"];
  ASSERT_EQ(newest.size(), 15u);
  EXPECT_EQ(newest[0]["vod_year"], "2025");
}

TEST_F(ListingTest, SearchMatchesTitlesActorsAndFilters) {
  const Json exact =
      call("GET", "/api/search?keyword=" + encoded("零点列车") + "&page=1&limit=20").data();
  ASSERT_FALSE(exact["list"].empty());
  EXPECT_EQ(exact["list"][0]["vod_name"], "零点列车");

  // Titles before actors, and English titles in any letter case.
  EXPECT_EQ(call("GET", "/api/search?keyword=clockwork").data()["list"][0]["vod_name"],
            "Clockwork Harvest");
  const Json actor = call("GET", "/api/search?keyword=" + encoded("郁清禾")).data();
  EXPECT_GE(actor["list"].size(), 3u);
  for (const Json& video : actor["list"]) {
    EXPECT_NE(video["vod_actor"].get<std::string>().find("郁清禾"), std::string::npos);
  }

  const Json filtered =
      call("GET", "/api/search?keyword=" + encoded("的") + "&type_ids=2,4&years=2023,2024" +
                      "&areas=" + encoded("中国大陆") + "&sort=score")
          .data();
  ASSERT_FALSE(filtered["list"].empty());
  for (const Json& video : filtered["list"]) {
    EXPECT_TRUE(video["type_id"] == 2 || video["type_id"] == 4);
    EXPECT_TRUE(video["vod_year"] == "2023" || video["vod_year"] == "2024");
    EXPECT_EQ(video["vod_area"], "中国大陆");
  }
  const Json paged = call("GET", "/api/search?keyword=" + encoded("的") + "&page=2&limit=5").data();
  EXPECT_EQ(paged["list"].size(), 5u);
  EXPECT_EQ(call("GET", "/api/search?keyword=" + encoded("不存在的片名")).data()["list"].size(),
            0u);

  const Json suggestions =
      call("GET", "/api/search/suggest?q=" + encoded("灯") + "&limit=2").data();
  EXPECT_EQ(suggestions["suggestions"].size(), 2u);
  EXPECT_TRUE(call("GET", "/api/search/suggest?q=%20%20").data()["suggestions"].empty());
}

TEST_F(ListingTest, ActorSearchListsThatActorsWorks) {
  const Json works =
      call("GET", "/api/search/actors?actor=" + encoded("Sora Ishidate") + "&page=1&limit=28")
          .data();
  EXPECT_EQ(works["list"].size(), 4u);
  EXPECT_TRUE(call("GET", "/api/search/actors?actor=" + encoded("无名氏")).data()["list"].empty());
  EXPECT_EQ(call("GET", "/api/search/actors?actor=").status, 422);
}

TEST_F(ListingTest, RankingsPageByTwentyAndFilterByCategory) {
  const Json first = call("GET", "/api/rank?board=day&page=1&page_size=20").data();
  const Json second = call("GET", "/api/rank?board=day&page=2&page_size=20").data();
  const Json third = call("GET", "/api/rank?board=day&page=3&page_size=20").data();
  EXPECT_EQ(first["list"].size(), 20u);
  EXPECT_EQ(first["has_more"], true);
  EXPECT_EQ(third["list"].size(), 5u);
  EXPECT_EQ(third["has_more"], false);
  EXPECT_EQ(second["list"][0]["rank"], 21);
  EXPECT_GE(first["list"][19]["heat_value"].get<qint64>(),
            second["list"][0]["heat_value"].get<qint64>());

  const Json anime = call("GET", "/api/rank?board=month&page=1&page_size=20&category_id=4").data();
  EXPECT_EQ(anime["list"].size(), 10u);
  for (const Json& entry : anime["list"]) EXPECT_EQ(entry["type_id"], 4);

  const Result unknown = call("GET", "/api/rank?board=year");
  EXPECT_EQ(unknown.status, 422);
}

TEST_F(ListingTest, SearchesAskForTheCaptchaOnceTheFreeOnesAreUsed) {
  catalogue().setSearchCaptchaAfter(2);
  EXPECT_EQ(call("GET", "/api/search?keyword=a").code(), 0);
  EXPECT_EQ(call("GET", "/api/search?keyword=b").code(), 0);
  const Result refused = call("GET", "/api/search?keyword=c");
  EXPECT_EQ(refused.status, 200);
  EXPECT_EQ(refused.code(), 4001);
  EXPECT_EQ(call("GET", "/api/search/actors?actor=x").code(), 4001);

  const QString token = catalogue().captchas().issueSearchToken();
  EXPECT_EQ(call("GET", "/api/search?keyword=c", nullptr, {}, {{"X-Search-Token", token.toUtf8()}})
                .code(),
            0);
  EXPECT_EQ(
      call("GET", "/api/search?keyword=c", nullptr, {}, {{"X-Search-Token", "st.forged"}}).code(),
      4001);
}

TEST_F(ListingTest, RecommendationsDifferPerUserAndPreferWatchedCategories) {
  const auto firstPage = [this](const QString& token) {
    return ids(
        call("GET", "/api/recommend/for-you?page=1&page_size=18", nullptr, token).data()["list"]);
  };
  const std::vector<qint64> guest = firstPage({});
  EXPECT_EQ(guest, firstPage({})) << "the same order on every request";
  const QString demo = signIn();
  // Without the seeded history, so that the one entry below decides the categories.
  catalogue().sync().forget(catalogue().accounts().accountByName(QStringLiteral("demo"))->id);
  EXPECT_NE(firstPage(demo), guest);

  call("POST", "/api/sync/watch_history/item",
       Json{{"vodId", "1035"}, {"vodType", 4}, {"lastWatchTime", "2025-05-01T10:00:00.000Z"}},
       demo);
  const Json list =
      call("GET", "/api/recommend/for-you?page=1&page_size=10", nullptr, demo).data()["list"];
  for (const Json& video : list) EXPECT_EQ(video["type_id"], 4);
}

TEST_F(ListingTest, ScheduleAndHomeDocumentNameCatalogueVideos) {
  const Json schedule = call("GET", "/api/schedule").data();
  for (int day = 1; day <= 7; ++day) {
    for (const Json& entry : schedule[std::to_string(day)]) {
      EXPECT_NE(catalogue().content().video(entry["vod_id"].get<qint64>()), nullptr);
    }
  }
  const Json home = call("GET", "/api/renren/homepage").data();
  int hidden = 0;
  for (const Json& module : home["modules"]) {
    if (module["visible"] == false) ++hidden;
    for (const Json& video : module["content"]) {
      EXPECT_EQ(video["vod_pic"],
                (kBase + "/posters/" + QString::number(video["vod_id"].get<qint64>()) + ".png")
                    .toStdString());
    }
  }
  EXPECT_EQ(hidden, 1);
}

}  // namespace
}  // namespace vorn::testing
