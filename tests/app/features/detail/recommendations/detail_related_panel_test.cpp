#include "app/features/detail/recommendations/detail_related_panel.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QTest>
#include <memory>

#include "app/features/detail/detail_screen_state.h"
#include "app/features/detail/recommendations/detail_related_controller.h"
#include "app/features/detail/recommendations/recommendation_card.h"
#include "app/services/session/account_test_support.h"
#include "app/theme/theme_controller.h"
#include "platform/async/fire_and_forget.h"
#include "support/catalogue/rotate_captcha_store.h"

namespace vorn::testing {
namespace {

using platform::fireAndForget;

struct CaptchaStandIn {
  ServiceCatalogue* catalogue = nullptr;
  int shows = 0;
  bool close = false;
};

// Answers the captcha with its solving angle and a straight drag to it, or
// closes it.
QCoro::Task<std::optional<Json>> answerCaptcha(std::shared_ptr<CaptchaStandIn> standIn,
                                               RotateCaptchaModel captcha,
                                               SearchCaptchaVerify verify) {
  ++standIn->shows;
  if (standIn->close) co_return std::nullopt;
  const int angle = standIn->catalogue->captchas().answer(captcha.id).value_or(0);
  const double knob = angle / 360.0 * RotateCaptchaStore::kTrackLength;
  Json track = Json::array();
  track.push_back(Json{{"x", 0}, {"t", 0}});
  track.push_back(Json{{"x", knob}, {"t", 300}});
  QCoro::Task<Json> check = verify(captcha.id, angle, track);
  co_return co_await std::move(check);
}

// n works of an actor, ids from `first`.
Json actorWorksList(int n, int first) {
  Json list = Json::array();
  for (int index = 0; index < n; ++index) {
    list.push_back(Json{{"vod_id", first + index},
                        {"vod_name", "作品" + std::to_string(first + index)}});
  }
  return list;
}

class DetailRelatedTest : public CatalogueTest {
 protected:
  void SetUp() override {
    CatalogueTest::SetUp();
    host = std::make_unique<QWidget>();
    host->resize(900, 560);
    host->show();
    standIn->catalogue = catalogue.get();
    DetailRelatedInputs inputs;
    inputs.api = main->api.get();
    inputs.videoId = [this] { return videoId; };
    inputs.searchToken = &searchToken;
    inputs.captchaPrompt = [standIn = standIn](RotateCaptchaModel captcha,
                                               SearchCaptchaVerify verify) {
      return answerCaptcha(standIn, std::move(captcha), std::move(verify));
    };
    controller = std::make_unique<DetailRelatedController>(state, std::move(inputs));
  }

  void TearDown() override {
    host.reset();
    controller.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    CatalogueTest::TearDown();
  }

  DetailRelatedPanel* makePanel(QStringList actors = {}) {
    panel = new DetailRelatedPanel(*controller, std::move(actors),
                                   [this](Json video) { opened.push_back(std::move(video)); },
                                   theme, nullptr, host.get());
    panel->setGeometry(0, 0, 900, 560);
    panel->show();
    settle();
    return panel;
  }

  static void settle() {
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
  }
  template <class T = QWidget>
  T* child(const QString& name) const {
    return panel->findChild<T*>(name);
  }
  QStringList cardTitles() const {
    QStringList titles;
    for (int slot = 0; auto* card = child<RecommendationCard>(QStringLiteral("relatedCard_%1").arg(slot)); ++slot) {
      if (card->isVisible()) titles.append(card->title());
    }
    return titles;
  }
  void click(const QString& name) {
    auto* button = child<QAbstractButton>(name);
    ASSERT_NE(button, nullptr) << name.toStdString();
    button->click();
  }
  void run(QCoro::Task<void> task) { expectValue(std::move(task)); }
  QList<RecordedRequest> actorRequests() const {
    return sealed.innerRequestsTo(QStringLiteral("/api/search/actors"));
  }

  // The actor search answers 28 works on page 1 and `lastPage` works after.
  void serveActorPages(int lastPage, std::shared_ptr<ReplyGate> gate = nullptr) {
    router->setOverride("GET", "/api/search/actors", [lastPage, gate](const RecordedRequest& request) {
      const int page = request.queryValue("page").toInt();
      FakeReply reply = FakeReply::json(ok({{"list", actorWorksList(page == 1 ? 28 : lastPage, page * 100)}}));
      reply.gate = gate;
      return reply;
    });
  }

  QString videoId = QStringLiteral("1002");
  std::optional<QString> searchToken;
  std::shared_ptr<CaptchaStandIn> standIn = std::make_shared<CaptchaStandIn>();
  DetailScreenState state;
  ThemeController theme;
  std::unique_ptr<DetailRelatedController> controller;
  std::unique_ptr<QWidget> host;
  DetailRelatedPanel* panel = nullptr;
  std::vector<Json> opened;
};

TEST_F(DetailRelatedTest, RecommendationsReplaceTheDetailListWithoutTheOpenVideo) {
  state.relatedVideos = actorWorksList(3, 1002);  // the detail's own list, the open video included
  makePanel();
  EXPECT_EQ(cardTitles(), QStringList({"作品1002", "作品1003", "作品1004"}));

  Json list = actorWorksList(17, 1);
  list.push_back(Json{{"id", 1002}, {"vod_name", "本片"}});
  list.push_back(Json{{"vod_id", "1002"}, {"vod_name", "本片"}});
  list.push_back("not a video");
  router->setOverride("GET", "/api/recommend/for-you", FakeReply::json(ok({{"list", list}})));
  run(controller->loadRelatedVideos(videoId));
  settle();
  EXPECT_EQ(sealed.innerRequestsTo("/api/recommend/for-you")[0].queryValue("page_size"), "18");
  EXPECT_EQ(state.relatedVideos.size(), 17u);
  EXPECT_EQ(cardTitles().size(), 10);

  // Two grid pages; a card opens its video.
  click("relatedNext");
  settle();
  EXPECT_EQ(cardTitles().size(), 7);
  EXPECT_NE(child("relatedPrevious"), nullptr);
  EXPECT_EQ(child("relatedNext"), nullptr);
  QTest::mouseClick(child("relatedCard_0"), Qt::LeftButton);
  QTRY_COMPARE(opened.size(), 1u);
  EXPECT_EQ(opened[0]["vod_id"], 11);

  router->setOverride("GET", "/api/recommend/for-you", FakeReply::json({{"code", 500}}, 500));
  run(controller->loadRelatedVideos(videoId));
  settle();
  EXPECT_TRUE(state.relatedVideos.empty());
  EXPECT_EQ(child<QLabel>("relatedEmpty")->text(), "暂无推荐内容");
}

TEST_F(DetailRelatedTest, ActorWorksPageOnFromTheServiceWhileAPageIsFull) {
  serveActorPages(27);
  makePanel({"温屿", "林栖梧"});
  click("relatedTabActor_0");
  QTRY_VERIFY(!state.isLoadingActorWorks);
  settle();
  EXPECT_EQ(state.actorWorks.size(), 28u);
  EXPECT_EQ(actorRequests().back().queryValue("limit"), "28");
  // Grid pages of 10: the third holds the last 8 and still offers "下一页".
  click("relatedNext");
  settle();
  click("relatedNext");
  settle();
  EXPECT_EQ(state.recommendationPage, 2);
  ASSERT_NE(child("relatedNext"), nullptr);
  click("relatedNext");
  QTRY_COMPARE(actorRequests().size(), 2);
  EXPECT_EQ(actorRequests().back().queryValue("page"), "2");
  QTRY_VERIFY(!state.isLoadingActorWorks);
  settle();
  EXPECT_EQ(state.recommendationPage, 2);
  EXPECT_EQ(state.actorWorks.size(), 55u);
  EXPECT_FALSE(state.actorWorksHasMore);
  // Page 2 held 27: paging ends with the list.
  for (int page = 2; page < 5; ++page) {
    click("relatedNext");
    settle();
  }
  EXPECT_EQ(state.recommendationPage, 5);
  EXPECT_EQ(child("relatedNext"), nullptr);
  EXPECT_EQ(actorRequests().size(), 2);
  EXPECT_EQ(state.actorWorksCache.value("温屿").size(), 55u);
}

TEST_F(DetailRelatedTest, OneActorLoadAtATimeAndForYouDropsIt) {
  keepHeldRequestsWaiting();
  auto gate = std::make_shared<ReplyGate>();
  serveActorPages(3, gate);
  makePanel({"温屿", "林栖梧"});
  click("relatedTabActor_0");
  settle();
  EXPECT_NE(child("relatedLoading"), nullptr);
  QTRY_COMPARE(actorRequests().size(), 1);
  click("relatedTabActor_1");
  QTest::qWait(50);
  EXPECT_EQ(state.selectedActor, "温屿");
  EXPECT_EQ(actorRequests().size(), 1);

  click("relatedTabForYou");
  settle();
  EXPECT_FALSE(state.selectedActor);
  gate->open();
  QTest::qWait(100);
  EXPECT_TRUE(state.actorWorks.empty());
  EXPECT_FALSE(state.actorWorksCache.contains("温屿"));
  EXPECT_FALSE(state.selectedActor);

  // A later pill works again.
  click("relatedTabActor_1");
  QTRY_COMPARE(state.actorWorks.size(), 28u);
  EXPECT_EQ(state.selectedActor, "林栖梧");
}

TEST_F(DetailRelatedTest, TheSearchCaptchaBuysATokenForThisAndLaterSearches) {
  catalogue->setSearchCaptchaAfter(1);
  makePanel({"温屿"});
  run(controller->showActorWorks("温屿"));  // the one search allowed without a token
  ASSERT_FALSE(state.actorWorksError);
  ASSERT_EQ(state.actorWorks.size(), 8u);

  // Closing the captcha leaves the prompt and "重试".
  standIn->close = true;
  searchToken = "stale";
  run(controller->showActorWorks("温屿"));
  settle();
  EXPECT_EQ(standIn->shows, 1);
  EXPECT_FALSE(searchToken);
  EXPECT_EQ(child<QLabel>("relatedError")->text(), "需要搜索验证");
  ASSERT_NE(child("relatedRetry"), nullptr);
  EXPECT_EQ(actorRequests().back().header("X-Search-Token"), "stale");

  // "重试" with the known works shown and no further page asks page 1 again.
  EXPECT_EQ(state.actorWorks.size(), 8u);
  standIn->close = false;
  click("relatedRetry");
  QTRY_VERIFY(searchToken.has_value());
  QTRY_VERIFY(!state.isLoadingActorWorks && !state.actorWorksError);
  EXPECT_EQ(standIn->shows, 2);
  EXPECT_EQ(actorRequests().back().queryValue("page"), "1");
  EXPECT_EQ(actorRequests().back().header("X-Search-Token"), searchToken->toUtf8());
  EXPECT_EQ(state.actorWorks.size(), 8u);

  run(controller->showActorWorks("林栖梧"));
  EXPECT_EQ(actorRequests().back().header("X-Search-Token"), searchToken->toUtf8());
  EXPECT_EQ(standIn->shows, 2);
}

TEST_F(DetailRelatedTest, RefusalsAndFailuresOfTheActorSearch) {
  struct Case {
    const char* what;
    FakeReply reply;
    const char* shown;
  };
  const Case cases[] = {
      {"refused with a message", FakeReply::json({{"code", 429}, {"msg", "操作太频繁"}}),
       "操作太频繁"},
      {"refused without one", FakeReply::json({{"code", 500}}, 500), "加载失败，请重试"},
      {"no list", FakeReply::json(ok({{"total", 3}})), "加载失败，请重试"},
  };
  makePanel({"温屿"});
  for (const Case& c : cases) {
    router->setOverride("GET", "/api/search/actors", c.reply);
    run(controller->showActorWorks("温屿"));
    settle();
    EXPECT_EQ(state.actorWorksError.value_or("-"), c.shown) << c.what;
    EXPECT_EQ(child<QLabel>("relatedError")->text(), c.shown) << c.what;
  }

  // The captcha fetch failing.
  router->setOverride("GET", "/api/search/actors",
                      FakeReply::json({{"code", 4001}, {"msg", "需要验证"}}));
  router->setOverride("GET", "/api/captcha/rotate", FakeReply::json({{"code", 500}}, 500));
  run(controller->showActorWorks("温屿"));
  EXPECT_EQ(state.actorWorksError.value_or("-"), "加载失败，请重试");
  EXPECT_EQ(standIn->shows, 0);

  // Lists under "items", "videos", "data" or "data"."list".
  const Json shapes[] = {
      {{"items", actorWorksList(2, 1)}}, {{"videos", actorWorksList(2, 1)}}, {{"data", actorWorksList(2, 1)}},
      {{"data", {{"list", actorWorksList(2, 1)}}}}};
  for (const Json& shape : shapes) {
    router->setOverride("GET", "/api/search/actors", FakeReply::json(ok(shape)));
    run(controller->showActorWorks("温屿"));
    EXPECT_EQ(state.actorWorks.size(), 2u) << shape.dump();
    EXPECT_FALSE(state.actorWorksError) << shape.dump();
  }
}

TEST_F(DetailRelatedTest, VerifyingWithoutATokenIsRefused) {
  router->setOverride("POST", "/api/captcha/rotate/verify-search", FakeReply::json(ok({{"expires_in", 60}})));
  const Json captcha = expectValue(main->api->getRotateCaptcha());
  const auto outcome = waitForOutcome(verifySearchCaptchaToken(
      main->api.get(), QString::fromStdString(captcha.value("id", "")), 10, Json::array()));
  EXPECT_EQ(platform::errorText(outcome.error), "验证失败，请重试");
}

TEST_F(DetailRelatedTest, ANotFoundActorSearchFallsBackToTheGeneralSearch) {
  const FakeReply notFound[] = {FakeReply::json({{"code", 404}, {"msg", "no"}}, 404),
                                FakeReply::json({{"code", 404}, {"msg", "no"}})};
  for (const FakeReply& reply : notFound) {
    router->setOverride("GET", "/api/search/actors", reply);
    const int before = static_cast<int>(sealed.innerRequestsTo("/api/search").size());
    run(controller->showActorWorks("温屿"));
    const auto searches = sealed.innerRequestsTo("/api/search");
    ASSERT_EQ(static_cast<int>(searches.size()), before + 1);
    EXPECT_EQ(searches.back().queryValue("keyword"), "温屿");
    EXPECT_FALSE(state.actorWorks.empty());
    EXPECT_FALSE(state.actorWorksError);
  }
}

}  // namespace
}  // namespace vorn::testing
