// The content and browsing calls against the demo service's catalogue through
// the sealed transport: every call can read what the catalogue answers.
#include <gtest/gtest.h>

#include "app/services/api/api_test_support.h"
#include "support/catalogue/account_store.h"
#include "support/catalogue/catalogue_router.h"
#include "support/catalogue/service_catalogue.h"

namespace vorn {
namespace {

using Json = vorn::Json;
using testing::RecordedRequest;

class ApiContentCatalogueTest : public testing::ApiTest {
 protected:
  void SetUp() override {
    ApiTest::SetUp();
    setRequestSettings(0, 1);
    init(*main);
    catalogue = testing::ServiceCatalogue::demo(service.baseUrl());
    router = std::make_unique<testing::CatalogueRouter>(*catalogue);
    sealed.setRouter([this](const RecordedRequest& request) { return router->handle(request); });
    router->installPlainRoutes(service);
  }

  ApiService& api() { return *main->api; }

  void signInToTheCatalogue() {
    testing::Account& account =
        catalogue->accounts().addAccount(QStringLiteral("viewer"), QStringLiteral("secret-pw"));
    const testing::TokenPair issued = catalogue->accounts().issueTokens(account.id);
    testing::expectValue(windows.main.auth->saveTokens(issued.accessToken, issued.refreshToken));
  }

  std::unique_ptr<testing::ServiceCatalogue> catalogue;
  std::unique_ptr<testing::CatalogueRouter> router;
};

TEST_F(ApiContentCatalogueTest, BrowsingCallsReadTheCatalogue) {
  const Json detail = testing::expectValue(api().fetchVideoDetail(1001));
  EXPECT_TRUE(detail.is_object());
  EXPECT_FALSE(detail.contains("code")) << "the detail map, not the whole reply";
  testing::expectFailure<platform::Error>(api().fetchVideoDetail(999999999),
                                          "视频不存在或已下架 (code=404)");

  const Json categories = testing::expectValue(api().fetchCategories());
  EXPECT_FALSE(categories.empty());
  const Json latest = testing::expectValue(api().fetchLatestVod());
  EXPECT_FALSE(latest.empty());
  EXPECT_LE(latest.size(), 15u);
  EXPECT_TRUE(testing::expectValue(api().fetchVideosByCategoryRaw({{"type", "0"}})).is_array());

  const Json ranking = testing::expectValue(api().fetchRankingResult("day", std::nullopt, 1));
  EXPECT_FALSE(ranking["list"].empty());
  EXPECT_TRUE(ranking["has_more"].is_boolean());
  EXPECT_EQ(testing::expectValue(api().fetchRanking("day")), ranking["list"]);
  testing::expectFailure<platform::Error>(api().fetchRankingResult("nonsense", std::nullopt, 1),
                                          "不支持的榜单类型");
}

TEST_F(ApiContentCatalogueTest, PagePartsAndSearchReadTheCatalogue) {
  EXPECT_TRUE(testing::expectValue(api().fetchSchedule()).has_value());
  EXPECT_TRUE(testing::expectValue(api().fetchRecommendForYou(10)).has_value());
  EXPECT_TRUE(testing::expectValue(api().fetchRenrenHomepage()).has_value());
  EXPECT_TRUE(testing::expectValue(api().fetchTvLive()).is_object());
  EXPECT_TRUE(testing::expectValue(api().fetchGuestConfig()).contains("enabled"));
  EXPECT_FALSE(testing::expectValue(api().fetchSearchHot()).empty());

  const Json found = testing::expectValue(api().search("", 1, std::nullopt));
  ASSERT_TRUE(found.is_object()) << found.dump();
  EXPECT_TRUE(found["list"].is_array());
  const Json byActor = testing::expectValue(api().searchActors("某", 1, std::nullopt));
  ASSERT_TRUE(byActor.is_object()) << byActor.dump();
  EXPECT_FALSE(byActor.contains("error"));
  EXPECT_TRUE(testing::expectValue(api().fetchSearchSuggestions("a")).is_array());
}

TEST_F(ApiContentCatalogueTest, CommentsAndDanmakuWithTheCatalogue) {
  signInToTheCatalogue();
  const Json created =
      testing::expectValue(api().createComment("第一条", std::nullopt, std::nullopt, "1001"));
  ASSERT_TRUE(created.contains("id")) << created.dump();
  const qint64 id = created["id"].get<qint64>();
  testing::expectValue(api().createComment("回复", id, std::nullopt, "1001"));

  const Json page = testing::expectValue(api().fetchComments("1001", "newest"));
  EXPECT_TRUE(page["comments"].is_array()) << page.dump();
  const Json replies = testing::expectValue(api().fetchCommentReplies(id, 1));
  EXPECT_EQ(replies["replies"].size(), 1u) << replies.dump();
  testing::expectValue(api().toggleCommentLike(id, false));
  testing::expectValue(api().toggleCommentLike(id, true));
  testing::expectFailure<platform::Error>(
      api().createComment("  ", std::nullopt, std::nullopt, "1001"), "评论内容不能为空");

  const platform::HttpResponse danmaku =
      testing::expectValue(api().fetchDanmaku(QStringLiteral("unknown-episode")));
  EXPECT_EQ(danmaku.statusCode, 200);
}

}  // namespace
}  // namespace vorn
