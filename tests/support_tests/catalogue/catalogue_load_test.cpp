// Loading the data file: addresses filled in, malformed documents refused.
#include <gtest/gtest.h>

#include <stdexcept>

#include "support/catalogue/service_catalogue.h"

namespace vorn::testing {
namespace {

using Json = vorn::Json;

Json minimalDocument() {
  return Json{
      {"clips", Json{{"episodes", Json::array({"sample-01"})}}},
      {"categories", Json::array({Json{{"type_id", 1}, {"type_name", "电影"}}})},
      {"sources", Json{{"free", Json{{"source_name", "线路"}, {"access_level", "free"}}}}},
      {"videos",
       Json::array({Json{{"vod_id", 7},
                         {"vod_name", "样片"},
                         {"type_id", 1},
                         {"sources", Json::array({Json{{"code", "free"}, {"episodes", 2}}})}}})},
      {"custom_pages", Json::array({Json{{"id", 1}, {"url", "{base}/pages/help.html"}}})}};
}

TEST(CatalogueLoadTest, AddressesAreBuiltFromTheServiceBase) {
  ServiceCatalogue catalogue("http://127.0.0.1:4321/");
  catalogue.load(minimalDocument());
  EXPECT_EQ(catalogue.baseUrl(), "http://127.0.0.1:4321");
  EXPECT_EQ(catalogue.customPages()[0]["url"], "http://127.0.0.1:4321/pages/help.html");
  const auto* video = catalogue.content().video(7);
  ASSERT_NE(video, nullptr);
  const Json detail = catalogue.content().detail(*video);
  EXPECT_EQ(detail["vod_pic"], "http://127.0.0.1:4321/posters/7.png");
  EXPECT_EQ(detail["type_name"], "电影");
  const Json& episodes = detail["play_sources"][0]["episodes"];
  ASSERT_EQ(episodes.size(), 2u);
  EXPECT_EQ(episodes[1]["name"], "第2集");
  EXPECT_EQ(episodes[1]["url"], "http://127.0.0.1:4321/play/7/free/2");
}

TEST(CatalogueLoadTest, MalformedDocumentsAreRefusedWithTheReason) {
  struct Case {
    std::function<void(Json&)> spoil;
    const char* reason;
  };
  const std::vector<Case> cases = {
      {[](Json& d) { d["videos"].push_back(d["videos"][0]); }, "appears twice"},
      {[](Json& d) { d["videos"][0].erase("vod_name"); }, "vod_name"},
      {[](Json& d) { d["clips"]["episodes"] = Json::array({"../../etc/passwd"}); }, "clip names"},
      {[](Json& d) { d["categories"] = "films"; }, "categories"},
      {[](Json& d) {
         d["users"] = Json::array({Json{{"name", "x"}}});
       },
       "\"id\""},
      {[](Json& d) {
         d["comments"] = Json::array({Json{{"id", 1}}});
       },
       "comment"},
  };
  for (const Case& entry : cases) {
    Json document = minimalDocument();
    entry.spoil(document);
    ServiceCatalogue catalogue("http://127.0.0.1:1");
    try {
      catalogue.load(document);
      ADD_FAILURE() << "loaded: " << entry.reason;
    } catch (const std::runtime_error& error) {
      EXPECT_NE(std::string(error.what()).find(entry.reason), std::string::npos) << error.what();
    }
  }
  ServiceCatalogue catalogue("http://127.0.0.1:1");
  EXPECT_THROW(catalogue.loadFile("/no/such/catalogue.json"), std::runtime_error);
}

TEST(CatalogueLoadTest, TheDemoDataLoads) {
  const auto catalogue = ServiceCatalogue::demo("http://127.0.0.1:1");
  EXPECT_GE(catalogue->content().videos().size(), 40);
  EXPECT_GE(catalogue->content().clips().size(), 6);
  EXPECT_NE(catalogue->accounts().accountByName("demo"), nullptr);
}

}  // namespace
}  // namespace vorn::testing
