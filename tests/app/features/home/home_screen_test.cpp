// The home page against the catalogue: which parts load, the order of a load
// and its completion report, the guess-you-like row and the module rows.
#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QPointer>
#include <QTimer>

#include "app/features/browse/browse_test_support.h"
#include "app/features/home/home_banner_band.h"
#include "app/features/home/home_module_row.h"
#include "app/features/home/home_screen.h"
#include "app/features/home/lazy_row.h"
#include "app/features/home/loading_grid.h"
#include "app/features/home/page_carousel.h"
#include "app/ui/pull_to_refresh.h"
#include "app/features/home/ranking_section.h"
#include "platform/async/fire_and_forget.h"
#include "support/media/fake_media_player.h"

namespace vorn {
namespace {

using testing::FakeReply;
using testing::RecordedRequest;

const QString kHome = QStringLiteral("/api/renren/homepage");
const QString kLatest = QStringLiteral("/api/category");
const QString kRank = QStringLiteral("/api/rank");
const QString kCategories = QStringLiteral("/api/categories");
const QString kRecommend = QStringLiteral("/api/recommend/for-you");

class HomeScreenTest : public testing::BrowsePageTest {
 protected:
  std::unique_ptr<HomeScreen> open(int width = 1280) {
    HomeScreen::Inputs inputs;
    inputs.onOpenVideo = [this](const Json& video) { opened.push_back(video); };
    inputs.onInitialLoadComplete = [this] {
      ++completions;
      if (onComplete) onComplete();
    };
    BannerMedia media;
    media.createPlayer = BannerMedia::immediatePlayers(
        [] { return std::make_unique<testing::FakeMediaPlayer>(); });
    media.startTimer = [](std::chrono::milliseconds, std::function<void()>) {
      return std::make_unique<QObject>();  // pauses never end here
    };
    auto home = std::make_unique<HomeScreen>(std::move(inputs), services(), std::move(media));
    home->resize(width, 900);
    home->show();
    return home;
  }

  void serveHome(const Json& document) { answer(kHome, document); }

  // Modules named prefix1..prefixN of one card each; no latest or guess-you-like row.
  void serveModules(const QString& prefix, int count) {
    Json modules = Json::array();
    for (int index = 1; index <= count; ++index) {
      modules.push_back(Json{{"name", (prefix + QString::number(index)).toStdString()},
                             {"content", videos(1, index)}});
    }
    serveHome(Json{{"modules", modules},
                   {"latest", Json{{"visible", false}}},
                   {"guessLike", Json{{"visible", false}}}});
  }

  // The titles of the shown body's rows, top to bottom.
  static QStringList rowTitles(const HomeScreen& home) {
    QStringList titles;
    for (QWidget* body : home.findChildren<QWidget*>(QStringLiteral("homeBody"))) {
      if (body->isHidden()) continue;  // a replaced body waiting for deletion
      for (int index = 0; index < body->layout()->count(); ++index) {
        if (auto* row = qobject_cast<HomeModuleRow*>(body->layout()->itemAt(index)->widget())) {
          titles << row->title();
        }
      }
    }
    return titles;
  }

  // The rows come a few per event-loop turn after the data: waits for the last.
  static bool waitForAllRows(const HomeScreen& home) {
    return waitFor([&] {
      if (home.modules().empty()) return false;
      const Json& last = home.modules().back();
      const std::string title = last.value("title", last.value("name", std::string()));
      return home.moduleRow(QString::fromStdString(title)) != nullptr;
    });
  }

  int completions = 0;
  std::function<void()> onComplete;
  std::vector<Json> opened;
};

TEST_F(HomeScreenTest, HiddenPartsSendNoRequest) {
  struct Case {
    const char* document;
    bool latest, ranking, guess;
  };
  const Case cases[] = {
      {R"({"latest":{"visible":false}})", false, true, true},
      {R"({"hotRanking":{"visible":false}})", true, false, true},
      {R"({"guessLike":{"visible":false}})", true, true, false},
      {R"({"latest":{"dataSource":{"type":"custom"},"content":[{"vod_id":1,"vod_name":"自定"}]}})",
       false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.document);
    const auto before = [this](const QString& path) { return requestsTo(path).size(); };
    const qsizetype latest = before(kLatest), rank = before(kRank), categories = before(kCategories),
                    recommend = before(kRecommend);
    serveHome(Json::parse(c.document));
    completions = 0;
    auto home = open();
    ASSERT_TRUE(waitFor([&] { return completions == 1; }));
    ASSERT_TRUE(waitForAllRows(*home));
    // The guess-you-like row comes after the completion: wait for its request where it is
    // shown (on a loaded machine it can come late and would count for the next case).
    if (c.guess) {
      EXPECT_TRUE(waitFor([&] { return requestsTo(kRecommend).size() > recommend; }));
    } else {
      QTest::qWait(150);
    }
    EXPECT_EQ(requestsTo(kLatest).size() > latest, c.latest);
    EXPECT_EQ(requestsTo(kRank).size() > rank, c.ranking);
    EXPECT_EQ(requestsTo(kCategories).size() > categories, c.ranking);
    EXPECT_EQ(requestsTo(kRecommend).size() > recommend, c.guess);
    EXPECT_EQ(home->rankingSection() != nullptr && home->rankingSection()->isVisible(), c.ranking);
    EXPECT_EQ(home->moduleRow(QStringLiteral("近期开播")) != nullptr,
              c.latest || QString(c.document).contains("custom"));
    EXPECT_EQ(completions, 1);
  }
}

TEST_F(HomeScreenTest, LatestRankingAndCategoriesAreAllInFlightTogether) {
  keepHeldRequestsWaiting();
  hold(kLatest);
  hold(kRank);
  hold(kCategories);
  auto home = open();
  ASSERT_TRUE(waitFor([&] {
    return requestsTo(kLatest).size() == 1 && requestsTo(kRank).size() == 1 &&
           requestsTo(kCategories).size() == 1;
  }));
  EXPECT_EQ(completions, 0);
  EXPECT_TRUE(home->isLoading());
  auto* placeholder = home->findChild<LoadingGrid*>(QStringLiteral("loadingGrid"));
  ASSERT_NE(placeholder, nullptr);
  EXPECT_TRUE(placeholder->isSweeping());
  EXPECT_EQ(requestsTo(kRank)[0].query.queryItemValue("board"), "week");
  router->release("GET", kLatest);
  router->release("GET", kRank);
  router->release("GET", kCategories);
  ASSERT_TRUE(waitFor([&] { return completions == 1; }));
  EXPECT_FALSE(home->banners().empty()) << "the demo home has banners";
  EXPECT_FALSE(home->rankingItems().empty());
  EXPECT_FALSE(home->rankingCategories().empty());
  ASSERT_NE(home->bannerBand(), nullptr);
  EXPECT_TRUE(home->rankingSection()->isVisible());
  EXPECT_FALSE(placeholder->isSweeping()) << "the hidden placeholder stops its frames";
}

TEST_F(HomeScreenTest, TheBodyComesARowPerTurnInOrder) {
  serveModules(QStringLiteral("第"), 5);
  std::unique_ptr<HomeScreen> home;
  QStringList atData;
  onComplete = [&] { atData = rowTitles(*home); };
  home = open();
  // Turn by turn from here on: waitFor would run several turns between two looks.
  QTimer wake;  // a lost reply ends the wait instead of blocking it
  wake.start(20);
  const QDeadlineTimer deadline(10000);
  while (completions == 0 && !deadline.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  wake.stop();
  ASSERT_EQ(completions, 1);
  EXPECT_TRUE(atData.isEmpty()) << "the data's own event builds the strip only";
  ASSERT_NE(home->rankingSection(), nullptr);

  // Every later turn adds at most one row, below the others (the turn that
  // brought the data may have gone on to the first row).
  QStringList shown = rowTitles(*home);
  ASSERT_LE(shown.size(), 1);
  int turns = 0;
  while (shown.size() < 5 && turns < 100) {
    QCoreApplication::processEvents();
    const QStringList now = rowTitles(*home);
    ASSERT_LE(now.size(), shown.size() + 1);
    ASSERT_EQ(now.mid(0, shown.size()), shown);
    shown = now;
    ++turns;
  }
  EXPECT_GE(turns, 4);
  EXPECT_EQ(shown, (QStringList{"第1", "第2", "第3", "第4", "第5"}));
}

TEST_F(HomeScreenTest, AReloadWhileRowsAreComingLeavesOnlyTheNewRows) {
  serveModules(QStringLiteral("旧"), 6);
  std::unique_ptr<HomeScreen> home;
  onComplete = [&] {
    if (completions != 1) return;
    serveModules(QStringLiteral("新"), 3);
    platform::fireAndForget(home->loadData());
  };
  home = open();
  ASSERT_TRUE(waitFor([&] { return completions == 2; }));
  ASSERT_TRUE(waitForAllRows(*home));
  QTest::qWait(100);  // turns enough for any row of the earlier body
  EXPECT_EQ(rowTitles(*home), (QStringList{"新1", "新2", "新3"}));
  for (const HomeModuleRow* row : home->findChildren<HomeModuleRow*>()) {
    EXPECT_FALSE(row->title().startsWith(QStringLiteral("旧"))) << row->title().toStdString();
  }
}

TEST_F(HomeScreenTest, AReloadWithTheSameBannersKeepsTheBandAndItsPreview) {
  auto home = open();
  ASSERT_TRUE(waitFor([&] { return completions == 1; }));
  const QPointer<HomeBannerBand> band = home->bannerBand();
  ASSERT_NE(band, nullptr);
  const int current = band->currentIndex();
  ASSERT_TRUE(waitFor([&] { return band->preview(current)->player() != nullptr; }))
      << "the demo's first banner has a preview";
  const QPointer<platform::MediaPlayer> player = band->preview(current)->player();
  platform::fireAndForget(home->loadData());
  ASSERT_TRUE(waitFor([&] { return completions == 2; }));
  EXPECT_EQ(home->bannerBand(), band.data());
  EXPECT_EQ(band->currentIndex(), current);
  EXPECT_EQ(band->preview(current)->player(), player.data());
}

TEST_F(HomeScreenTest, AnOvertakenLoadShowsAndCompletesNothing) {
  keepHeldRequestsWaiting();
  // Each reply is made when its request arrives and held until the gate opens.
  auto serveModule = [this](const char* name) {
    Json module = Json::object();
    module["name"] = name;
    module["content"] = Json::array({Json{{"vod_id", 1}, {"vod_name", "片"}}});
    serveHome(Json{{"modules", Json::array({module})}});
  };
  serveModule("第1次");
  std::shared_ptr<testing::ReplyGate> gate = hold(kHome);
  auto home = open();
  ASSERT_TRUE(waitFor([&] { return requestsTo(kHome).size() == 1; }));
  serveModule("第2次");
  platform::fireAndForget(home->loadData());
  ASSERT_TRUE(waitFor([&] { return requestsTo(kHome).size() == 2; }));
  gate->open();
  ASSERT_TRUE(waitFor([&] { return completions >= 1 && !home->isLoading(); }));
  QTest::qWait(150);
  EXPECT_EQ(completions, 1);
  ASSERT_FALSE(home->modules().empty());
  EXPECT_EQ(home->modules()[0]["name"], "第2次");
}

TEST_F(HomeScreenTest, ANonMapBannerFailsTheLoadOnce) {
  serveHome(Json::parse(R"({"banners":[{"image_url":"http://127.0.0.1:1/a.png"},"banner"]})"));
  auto home = open();
  ASSERT_TRUE(waitFor([&] { return home->errorMessage().has_value(); }));
  EXPECT_EQ(*home->errorMessage(), "网络请求失败，请稍后重试（NET-001）");
  EXPECT_TRUE(child(home.get(), "homeRetry")->isVisible());
  QTest::qWait(100);
  EXPECT_EQ(completions, 1);

  router->clearOverride("GET", kHome);
  click(child(home.get(), "homeRetry"));
  ASSERT_TRUE(waitFor([&] { return completions == 2 && !home->isLoading(); }));
  EXPECT_FALSE(home->errorMessage().has_value());
}

TEST_F(HomeScreenTest, TheLoadingAndErrorStatesCanBePulledToRefreshToo) {
  keepHeldRequestsWaiting();
  serveHome(Json::parse(R"({"banners":["not a map"]})"));
  std::shared_ptr<testing::ReplyGate> gate = hold(kHome);
  auto home = open();
  ASSERT_TRUE(waitFor([&] { return requestsTo(kHome).size() == 1; }));
  auto* loading = home->findChild<PullToRefreshArea*>(QStringLiteral("homeLoadingScroll"));
  ASSERT_NE(loading, nullptr);
  EXPECT_TRUE(loading->isVisible());
  loading->pull();
  ASSERT_TRUE(waitFor([&] { return requestsTo(kHome).size() == 2; }));
  gate->open();
  ASSERT_TRUE(waitFor([&] { return home->errorMessage().has_value(); }));

  auto* error = home->findChild<PullToRefreshArea*>(QStringLiteral("homeErrorScroll"));
  ASSERT_NE(error, nullptr);
  EXPECT_TRUE(error->isVisible());
  EXPECT_TRUE(error->isAncestorOf(child(home.get(), "homeRetry")));
  router->clearOverride("GET", kHome);
  error->pull();
  ASSERT_TRUE(waitFor([&] { return !home->isLoading() && !home->errorMessage().has_value(); }));
  EXPECT_EQ(requestsTo(kHome).size(), 3);
  EXPECT_TRUE(home->scrollArea()->isVisible());
}

TEST_F(HomeScreenTest, GuessYouLikeCollectsWithinItsLimits) {
  // The latest row holds ids 1..15; every recommendation page repeats them.
  Json latest = videos(15);
  serveHome(Json{{"latest", Json{{"dataSource", Json{{"type", "custom"}}}, {"content", latest}}}});
  struct Case {
    const char* name;
    std::function<Json(int page)> page;
    qsizetype requests;
    size_t shown;  // 0: no row
  };
  const Case cases[] = {
      {"pages that add little: five requests",
       [latest](int) {
         Json items = latest;
         items.push_back(Json{{"vod_id", 900}});
         items.push_back(Json{{"vod_id", 901}});
         for (int i = 0; i < 3; ++i) items.push_back(Json{{"vod_name", "无编号"}});
         return Json{{"list", items}};
       },
       5, 2 + 5 * 3},
      {"a short first page", [](int) { return Json{{"items", videos(7, 100)}}; }, 1, 7},
      {"an empty second page",
       [latest](int page) {
         Json items = page == 1 ? latest : Json::array();
         if (page == 1) items.push_back(Json{{"vod_id", 500}});
         while (page == 1 && items.size() < 20) items.push_back(Json{{"vod_id", 500}});
         return Json{{"videos", items}};
       },
       2, 1},
      {"full pages: one", [](int page) { return Json{{"list", videos(20, page * 100)}}; }, 1, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto pageOf = c.page;
    router->setOverride("GET", kRecommend, [pageOf](const RecordedRequest& request) {
      return FakeReply::json(testing::ok(pageOf(request.query.queryItemValue("page").toInt())));
    });
    const qsizetype before = requestsTo(kRecommend).size();
    auto home = open();
    ASSERT_TRUE(waitFor([&] { return home->moduleRow(QStringLiteral("猜你喜欢")) != nullptr; }));
    QTest::qWait(100);
    EXPECT_EQ(requestsTo(kRecommend).size() - before, c.requests);
    const Json& row = home->modules().back();
    EXPECT_EQ(row["title"], "猜你喜欢");
    EXPECT_EQ(row["videos"].size(), c.shown);
    QSet<QString> ids;
    for (const Json& video : row["videos"]) {
      if (!video.contains("vod_id")) continue;
      const QString id = QString::number(video["vod_id"].get<int>());
      EXPECT_FALSE(ids.contains(id)) << "twice: " << id.toStdString();
      EXPECT_GT(video["vod_id"].get<int>(), 15) << "in the latest row";
      ids.insert(id);
    }
  }
}

TEST_F(HomeScreenTest, AnEmptyShuffleRemovesTheRow) {
  answer(kRecommend, Json{{"list", videos(5, 300)}});
  auto home = open();
  ASSERT_TRUE(waitFor([&] { return home->moduleRow(QStringLiteral("猜你喜欢")) != nullptr; }));
  answer(kRecommend, Json{{"list", Json::array()}});
  auto* shuffle = home->findChild<ShuffleButton*>(QStringLiteral("guessShuffle"));
  ASSERT_NE(shuffle, nullptr);
  click(shuffle);
  EXPECT_TRUE(home->isGuessRefreshing());
  EXPECT_FALSE(shuffle->isEnabled()) << "one refresh at a time";
  ASSERT_TRUE(waitFor([&] { return !home->isGuessRefreshing(); }));
  QCoreApplication::processEvents();
  EXPECT_EQ(home->moduleRow(QStringLiteral("猜你喜欢")), nullptr);
  for (const Json& module : home->modules()) EXPECT_NE(module["title"], "猜你喜欢");
}

TEST_F(HomeScreenTest, RowsStepAsymmetricallyAndBuildOnlyNearbyCards) {
  Json module = Json::object();
  module["name"] = "长列";
  module["content"] = videos(200);
  serveHome(Json{{"modules", Json::array({module})}, {"latest", Json{{"visible", false}}}});
  auto home = open(1024);
  ASSERT_TRUE(waitFor([&] { return home->moduleRow(QStringLiteral("长列")) != nullptr; }));
  LazyRow* row = home->moduleRow(QStringLiteral("长列"));
  QCoreApplication::processEvents();
  EXPECT_LE(row->builtCount(), 8) << "of 200";
  EXPECT_FALSE(row->previousArrow()->isShown()) << "before scrolling: left hidden";
  EXPECT_TRUE(row->nextArrow()->isShown());

  click(row->nextArrow());
  ASSERT_TRUE(waitFor([&] { return !row->isAnimating() && row->offset() > 0; }));
  EXPECT_DOUBLE_EQ(row->offset(), 500) << "a step of 864 held at 500";
  home->scrollNext(QStringLiteral("长列"), 1024);
  ASSERT_TRUE(waitFor([&] { return !row->isAnimating() && row->offset() > 500; }));
  EXPECT_DOUBLE_EQ(row->offset(), 1000);
  EXPECT_TRUE(row->previousArrow()->isShown());
  click(row->previousArrow());
  ASSERT_TRUE(waitFor([&] { return !row->isAnimating() && row->offset() < 1000; }));
  EXPECT_DOUBLE_EQ(row->offset(), 136) << "back by the whole step";
  EXPECT_LE(row->builtCount(), 8);
}

TEST_F(HomeScreenTest, TapsHandTheirMapsOn) {
  auto home = open();
  ASSERT_TRUE(waitFor([&] { return completions == 1; }));
  ASSERT_TRUE(waitForAllRows(*home));
  QCoreApplication::processEvents();
  // A module card.
  const Json& firstModule = home->modules()[0];
  LazyRow* row = home->moduleRow(QString::fromStdString(firstModule["title"]));
  ASSERT_NE(row, nullptr);
  click(row->builtItem(0));
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], firstModule["videos"][0]);
  // A strip card.
  LazyRow* strip = home->rankingSection()->row();
  ASSERT_TRUE(waitFor([&] { return strip->builtItem(0) != nullptr; }));
  click(strip->builtItem(0));
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[1], home->rankingItems()[0]);
  // A banner.
  click(home->bannerBand()->carousel());
  ASSERT_EQ(opened.size(), 3u);
  EXPECT_EQ(opened[2], home->banners()[0]);
}

TEST_F(HomeScreenTest, StripReloadsKeepOnlyTheNewest) {
  keepHeldRequestsWaiting();
  auto home = open();
  ASSERT_TRUE(waitFor([&] { return completions == 1; }));
  std::shared_ptr<testing::ReplyGate> gate = hold(kRank);
  const qsizetype before = requestsTo(kRank).size();
  click(child(home->rankingSection(), "rankingTab_day"));
  click(child(home->rankingSection(), "rankingChip1"));
  ASSERT_TRUE(waitFor([&] { return requestsTo(kRank).size() == before + 2; }));
  EXPECT_TRUE(home->isRankingLoading());
  const QList<RecordedRequest> sent = requestsTo(kRank);
  EXPECT_EQ(sent[before].query.queryItemValue("board"), "day");
  EXPECT_FALSE(sent[before].query.hasQueryItem("category_id"));
  EXPECT_TRUE(sent[before + 1].query.hasQueryItem("category_id"));
  gate->open();
  ASSERT_TRUE(waitFor([&] { return !home->isRankingLoading(); }));
  EXPECT_EQ(home->rankingPeriod(), "day");

  // A later page load asks for the selected category.
  router->release("GET", kRank);
  platform::fireAndForget(home->loadData());
  ASSERT_TRUE(waitFor([&] { return completions == 2; }));
  EXPECT_TRUE(requestsTo(kRank).back().query.hasQueryItem("category_id"));
}

TEST_F(HomeScreenTest, APageClosedWithRepliesHeldTouchesNothing) {
  keepHeldRequestsWaiting();
  hold(kHome);
  auto home = open();
  ASSERT_TRUE(waitFor([&] { return requestsTo(kHome).size() == 1; }));
  home.reset();
  router->release("GET", kHome);
  QTest::qWait(150);
  EXPECT_EQ(completions, 0);

  hold(kRecommend);
  home = open();
  ASSERT_TRUE(waitFor([&] { return requestsTo(kRecommend).size() >= 1; }));
  EXPECT_EQ(completions, 1);
  home.reset();
  router->release("GET", kRecommend);
  QTest::qWait(150);
  EXPECT_EQ(completions, 1);
}

}  // namespace
}  // namespace vorn
