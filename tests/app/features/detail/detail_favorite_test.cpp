#include "app/features/detail/detail_test_support.h"
#include "support/wait_limit.h"

namespace vorn::testing {
namespace {

class DetailFavoriteTest : public DetailScreenTest {
 public:
  void SetUp() override {
    DetailScreenTest::SetUp();
    disableAutoPlay();
    serveDetail(Json::array({sourceWith("A", 2)}));
  }
  DetailScreen& open() { return openLoaded(videoMap(++videoId)); }
  QPushButton* favorite() { return button("detailFavoriteButton"); }
  static constexpr const char* kItem = "/api/sync/favorites/item";

  qint64 videoId = 9500;
};

TEST_F(DetailFavoriteTest, AGuestIsToldToSignInAndNothingIsSent) {
  DetailScreen& screen = open();
  favorite()->click();
  EXPECT_EQ(snackText(), QStringLiteral("请先登录后再使用收藏功能"));
  QTest::qWait(20);
  EXPECT_EQ(requestsTo(kItem), 0);
  EXPECT_FALSE(screen.state().isFavorite);
  EXPECT_EQ(loginPagesOpened, 0);
}

TEST_F(DetailFavoriteTest, AddAndRemoveWithTheirRefusals) {
  signInAs(QStringLiteral("alice"));
  DetailScreen& screen = open();
  ASSERT_EQ(favorite()->text(), QStringLiteral("收藏"));

  router->setOverride("POST", QString::fromLatin1(kItem),
                      api_reply::failure(500, 500, QStringLiteral("服务器繁忙")));
  run(screen.toggleFavorite());
  EXPECT_FALSE(screen.state().isFavorite);
  EXPECT_EQ(snackText(), QStringLiteral("收藏失败，请稍后重试"));
  router->clearOverride("POST", QString::fromLatin1(kItem));

  favorite()->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return screen.state().isFavorite; }, testing::kWaitLimitMs));
  EXPECT_EQ(favorite()->text(), QStringLiteral("已收藏"));
  EXPECT_EQ(snackText(), QStringLiteral("已添加收藏"));
  const Json added = bodyOf(requests(kItem).back());
  EXPECT_EQ(added.dump().find(std::to_string(videoId)) != std::string::npos, true);

  router->setOverride("DELETE", QString::fromLatin1(kItem),
                      api_reply::failure(500, 500, QStringLiteral("服务器繁忙")));
  run(screen.toggleFavorite());
  EXPECT_TRUE(screen.state().isFavorite);
  EXPECT_EQ(snackText(), QStringLiteral("取消收藏失败，请稍后重试"));
  router->clearOverride("DELETE", QString::fromLatin1(kItem));

  favorite()->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !screen.state().isFavorite; }, testing::kWaitLimitMs));
  EXPECT_EQ(favorite()->text(), QStringLiteral("收藏"));
  EXPECT_EQ(snackText(), QStringLiteral("已取消收藏"));
}

TEST_F(DetailFavoriteTest, TwoQuickTapsSendTwoRequests) {
  keepHeldRequestsWaiting();
  signInAs(QStringLiteral("alice"));
  DetailScreen& screen = open();
  router->hold("POST", QString::fromLatin1(kItem));
  favorite()->click();
  favorite()->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return requestsTo(kItem) >= 1; }, testing::kWaitLimitMs));
  router->release("POST", QString::fromLatin1(kItem));
  ASSERT_TRUE(QTest::qWaitFor([&] { return requestsTo(kItem) == 2; }, testing::kWaitLimitMs));
  ASSERT_TRUE(QTest::qWaitFor([&] { return screen.state().isFavorite; }, testing::kWaitLimitMs));
  EXPECT_EQ(favorite()->text(), QStringLiteral("已收藏"));
}

// The favourite is the account's: gone with a sign-out, read again at the next sign-in, and a
// list asked for by a session that has gone does not speak for the next one.
TEST_F(DetailFavoriteTest, TheFavouriteFollowsTheSession) {
  keepHeldRequestsWaiting();
  signInAs(QStringLiteral("alice"));
  ++videoId;
  ASSERT_TRUE(expectValue(mainSync().addFavorite(
      QString::number(videoId), QStringLiteral("测试影片"), QString(), QString())));
  DetailScreen& screen = openPage(videoMap(videoId));
  ASSERT_TRUE(waitSettled(screen));
  ASSERT_TRUE(QTest::qWaitFor([&] { return screen.state().isFavorite; }, testing::kWaitLimitMs));

  signOut();
  EXPECT_FALSE(screen.state().isFavorite);
  EXPECT_EQ(favorite()->text(), QStringLiteral("收藏"));
  signInWith(catalogue->accounts().issueTokens(userIds.at(QStringLiteral("alice"))));
  ASSERT_TRUE(QTest::qWaitFor([&] { return screen.state().isFavorite; }, testing::kWaitLimitMs));
  EXPECT_EQ(favorite()->text(), QStringLiteral("已收藏"));

  auto gate = router->hold("GET", QString::fromLatin1(kFavoritesPath));
  auto check = screen.checkFavorite();
  signOut();
  router->release("GET", QString::fromLatin1(kFavoritesPath));
  run(std::move(check));
  EXPECT_FALSE(screen.state().isFavorite);
  EXPECT_EQ(favorite()->text(), QStringLiteral("收藏"));
}

TEST_F(DetailFavoriteTest, BackSavesOnceAndLeaves) {
  signInAs(QStringLiteral("alice"));
  DetailScreen& screen = open();
  auto first = screen.handleBack();
  auto second = screen.handleBack();
  run(std::move(second));
  EXPECT_EQ(backCalls, 0);
  run(std::move(first));
  EXPECT_EQ(backCalls, 1);
  EXPECT_TRUE(screen.state().isLeaving);
  run(screen.handleBack());
  EXPECT_EQ(backCalls, 1);
}

TEST_F(DetailFavoriteTest, AFailedSaveKeepsThePageAndLaterBacksDoNothing) {
  signInAs(QStringLiteral("alice"));
  DetailScreen& screen = open();
  w->windows.relay->mainWindowOpen = false;
  const auto outcome = waitForOutcome(screen.handleBack());
  EXPECT_TRUE(outcome.error);
  EXPECT_EQ(backCalls, 0);
  w->windows.relay->mainWindowOpen = true;
  run(screen.handleBack());
  EXPECT_EQ(backCalls, 0);
}

}  // namespace
}  // namespace vorn::testing
