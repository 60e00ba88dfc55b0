// What the home page reads from its document, and the row steps.
#include <gtest/gtest.h>

#include "app/qstring_printer.h"
#include "app/features/home/home_content.h"
#include "platform/core/errors.h"

namespace vorn {
namespace {

Json parse(const char* text) { return Json::parse(text); }

TEST(HomeContent, ModulesInOrderWithTheirContent) {
  const Json document = parse(R"({"modules":[
      {"name":"三","sortOrder":3,"content":[{"vod_id":3}]},
      {"name":"二","sortOrder":"2","content":[{"vod_id":2}]},
      {"name":"一","sort_order":1.9,"content":[{"vod_id":1}]},
      {"name":"叉","sortOrder":"x","content":[{"vod_id":9}]},
      {"title":"无序","content":[{"vod_id":8}]},
      {"name":"藏","visible":false,"content":[{"vod_id":7}]},
      {"name":"空","content":[]},
      {"name":"  ","content":[{"vod_id":6}]},
      {"module_name":"嵌套","sortOrder":0,"data":{"content":[{"vod_id":5}]},"content":[{"vod_id":4}]},
      {"name":"空嵌套","sortOrder":0,"data":{"content":[]},"content":[{"vod_id":10}]}]})");
  const home::HomeDocument home = home::readHomeDocument(document);
  QStringList names;
  for (const Json& module : home.serverModules) names << QString::fromStdString(module["name"]);
  EXPECT_EQ(names, QStringList({"嵌套", "空嵌套", "一", "二", "三", "叉", "无序"}));
  EXPECT_EQ(home.serverModules[0]["videos"][0]["vod_id"], 5) << "data.content first";
  EXPECT_EQ(home.serverModules[1]["videos"][0]["vod_id"], 10) << "an empty data.content gives way";
  EXPECT_EQ(home.serverModules[0]["title"], home.serverModules[0]["name"]);
}

TEST(HomeContent, PartsDefaultsAndVisibility) {
  struct Case {
    const char* document;
    bool latestVisible, rankingVisible, guessVisible;
    QString latestTitle, guessTitle;
    bool custom;
  };
  const Case cases[] = {
      {"{}", true, true, true, "近期开播", "猜你喜欢", false},
      {R"({"latest":{"visible":false},"hotRanking":{"visible":false},"guessLike":{"visible":false}})",
       false, false, false, "近期开播", "猜你喜欢", false},
      {R"({"latest":{"visible":0,"title":"新片"},"hotRanking":{"visible":"false"},"guessLike":{"title":"  "}})",
       true, true, true, "新片", "猜你喜欢", false},
      {R"({"latest":{"dataSource":{"type":"Custom"},"content":[{"vod_id":1}]}})", true, true, true,
       "近期开播", "猜你喜欢", true},
      {R"({"latest":{"dataSource":{"type":"CUSTOM"},"content":[],"data":{"content":[{"vod_id":2}]}}})",
       true, true, true, "近期开播", "猜你喜欢", true},
      {R"({"latest":{"dataSource":{"type":"custom"},"content":[],"data":{"content":[]}}})", true, true,
       true, "近期开播", "猜你喜欢", false},
      {R"({"latest":"not a map","guessLike":[1]})", true, true, true, "近期开播", "猜你喜欢", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.document);
    const home::HomeDocument home = home::readHomeDocument(parse(c.document));
    EXPECT_EQ(home.latestVisible, c.latestVisible);
    EXPECT_EQ(home.rankingVisible, c.rankingVisible);
    EXPECT_EQ(home.guessVisible, c.guessVisible);
    EXPECT_EQ(home.latestTitle, c.latestTitle);
    EXPECT_EQ(home.guessTitle, c.guessTitle);
    EXPECT_EQ(home.customLatest.has_value(), c.custom);
  }
  EXPECT_TRUE(home::readHomeDocument(std::nullopt).latestVisible);
}

TEST(HomeContent, BannersNeedAnImageAndRecordsMustBeMaps) {
  const home::HomeDocument home = home::readHomeDocument(parse(R"({"banners":[
      {"name":"a","slide_image_url":"http://x/a.png"},
      {"name":"b","image_url":"  "},
      {"name":"c","banner_url":"http://x/c.png","image_url":"http://x/other.png"}]})"));
  ASSERT_EQ(home.banners.size(), 2u);
  EXPECT_EQ(home.banners[0]["image_url"], "http://x/a.png");
  EXPECT_EQ(home.banners[1]["image_url"], "http://x/c.png");
  EXPECT_THROW(home::readHomeDocument(parse(R"({"banners":[{"image_url":"x"}, 3]})")),
               platform::FormatError);
  EXPECT_THROW(home::readHomeDocument(parse(R"({"modules":["row"]})")), platform::FormatError);
}

TEST(HomeContent, GuessCollectorLimits) {
  const Json latest = parse(R"([{"vod_id":1},{"id":"2"},{"video_id":" 3 "}])");
  home::GuessCollector collector(latest);
  Json page = Json::array();
  for (int id : {1, 2, 3, 7, 7}) page.push_back(Json{{"vod_id", id}});
  page.push_back(Json{{"vod_name", "无编号"}});
  page.push_back(Json{{"vod_name", "无编号"}});
  while (page.size() < 20) page.push_back(Json{{"vod_id", 7}});
  EXPECT_TRUE(collector.addPage(Json{{"items", page}})) << "a full page asks for the next";
  EXPECT_EQ(collector.result().size(), 3u) << "7 once and both id-less items";
  EXPECT_FALSE(collector.addPage(Json{{"list", Json::array({Json{{"vod_id", 8}}})}}))
      << "a short page ends it";
  EXPECT_EQ(collector.result().size(), 4u);
  EXPECT_FALSE(collector.addPage(std::nullopt));
  EXPECT_EQ(home::extractRecommendItems(parse(R"({"content":[1],"list":"x","data":[2]})")),
            parse("[1]"));
}

TEST(HomeContent, RowSteps) {
  EXPECT_EQ(home::rowStep(1024), 864);
  EXPECT_DOUBLE_EQ(home::nextRowOffset(0, 864, 5000), 500);
  EXPECT_DOUBLE_EQ(home::nextRowOffset(4800, 864, 5000), 5000);
  EXPECT_DOUBLE_EQ(home::nextRowOffset(0, 0, 5000), 100) << "at least 100";
  EXPECT_DOUBLE_EQ(home::previousRowOffset(1000, 864, 5000), 136);
  EXPECT_DOUBLE_EQ(home::previousRowOffset(500, 864, 5000), 0);
}

}  // namespace
}  // namespace vorn
