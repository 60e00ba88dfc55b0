// The search results page against the demo catalogue on the sealed
// transport: ordering, paging, filters, the body cases and the captcha flow
// with a solver that answers like a person who got it right.
#include "app/features/search/search_results_view.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QStackedWidget>
#include <QTest>
#include <QUrlQuery>

#include "app/features/browse/browse_test_support.h"
#include "app/features/search/search_results_rules.h"
#include "app/theme/app_theme.h"
#include "app/ui/drop_down_hover_check.h"
#include "app/ui/video_card.h"
#include "platform/core/json.h"

namespace vorn {
namespace {

using testing::BrowsePageTest;
using testing::FakeReply;
using testing::RecordedRequest;
using testing::ok;

Json titled(std::initializer_list<const char*> titles) {
  Json items = Json::array();
  for (const char* title : titles) {
    Json item = Json::object();
    item["vod_name"] = title;
    items.push_back(std::move(item));
  }
  return items;
}

std::vector<std::string> titlesOf(const Json& items) {
  std::vector<std::string> titles;
  for (const Json& item : items) {
    const Json* name = item.contains("vod_name") ? &item["vod_name"] : nullptr;
    titles.push_back(name && name->is_string() ? name->get<std::string>() : item.dump());
  }
  return titles;
}

TEST(SortSearchResults, MatchesComeFirstEqualThenPrefixThenContainedAndTiesKeepTheirOrder) {
  struct Case {
    const char* name;
    Json items;
    QString query;
    std::vector<std::string> expected;
  };
  Json blankVodName = Json::array();
  blankVodName.push_back(Json{{"vod_name", "  "}, {"name", "Love"}});
  blankVodName.push_back(Json{{"vod_name", "Other"}});
  const Case cases[] = {
      {"any case, blanks around",
       titled({"My Love", "Hate", "Love Story", "love"}),
       QStringLiteral("  LOVE "),
       {"love", "Love Story", "My Love", "Hate"}},
      {"ties keep their order",
       titled({"B Love", "Hate", "A Love", "Love 2", "Love 1"}),
       QStringLiteral("love"),
       {"Love 2", "Love 1", "B Love", "A Love", "Hate"}},
      {"blank query keeps the server's order", titled({"b", "a", "c"}), QStringLiteral("   "),
       {"b", "a", "c"}},
  };
  for (const Case& test : cases) {
    EXPECT_EQ(titlesOf(sortSearchResults(test.items, test.query)), test.expected) << test.name;
  }
  // A blank "vod_name" ranks by "name"; a non-map ranks last.
  Json mixed = blankVodName;
  mixed.insert(mixed.begin(), Json(7));
  const Json sorted = sortSearchResults(mixed, QStringLiteral("love"));
  EXPECT_EQ(sorted[0]["name"], "Love");
  EXPECT_EQ(sorted[1], Json(7));
}

TEST(SearchResultsRules, BatchShapesCategoriesAndYears) {
  const Json two = titled({"a", "b"});
  Json withJunk = two;
  withJunk.push_back(Json(3));
  EXPECT_EQ(searchBatchOf(Json{{"list", withJunk}}).size(), 2u);
  EXPECT_EQ(searchBatchOf(Json{{"list", "x"}, {"data", two}}).size(), 0u);  // "list" decides
  EXPECT_EQ(searchBatchOf(Json{{"data", two}}).size(), 2u);
  EXPECT_EQ(searchBatchOf(Json{{"data", Json{{"list", two}}}}).size(), 2u);
  EXPECT_EQ(searchBatchOf(two).size(), 2u);
  EXPECT_EQ(searchBatchOf(Json("x")).size(), 0u);

  const Json categories = Json::parse(
      R"([{"type_id": 1, "type_name": "电影"}, {"id": "2", "name": " 剧集 "},
          {"type_id": 0, "type_name": "零"}, {"type_id": "x", "id": 4, "title": "动漫"},
          {"type_id": "abc"}, 5])");
  const Json kept = searchCategoriesOf(categories);
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_EQ(searchCategoryLabel(kept[1]), QStringLiteral("剧集"));
  EXPECT_EQ(searchCategoryId(kept[2]), 4);

  const QStringList years = searchYearOptions(2025);
  ASSERT_EQ(years.size(), 27);
  EXPECT_EQ(years.front(), QStringLiteral("2025"));
  EXPECT_EQ(years.back(), QStringLiteral("1999"));
  EXPECT_EQ(SearchResultsView::columnsFor(500), 3);
  EXPECT_EQ(SearchResultsView::columnsFor(1000), 5);
  EXPECT_EQ(SearchResultsView::columnsFor(2000), 8);
}

class SearchResultsViewTest : public BrowsePageTest {
 protected:
  // The view for the query, shown at 1000 x 800; the solver answers captchas.
  SearchResultsView* open(const QString& query, bool solve = true) {
    SearchResultsInputs inputs;
    inputs.query = query;
    inputs.hotKeywords = {QStringLiteral("零点列车")};
    inputs.searchHistory = {QStringLiteral("灯塔")};
    inputs.onSearch = [this](const QString& text) { searched << text; };
    inputs.onOpenVideo = [this](Json video) { opened.push_back(std::move(video)); };
    SearchResultsServices services;
    services.api = main->api.get();
    services.theme = &theme;
    services.images = &images;
    services.searchToken = &searchToken;
    services.currentYear = [] { return 2025; };
    services.captchaPrompt = [this, solve](QWidget*, RotateCaptchaModel captcha,
                                           std::function<QCoro::Task<Json>(QString, int, Json)>
                                               verify) {
      ++prompts;
      return solve ? solveCaptcha(std::move(captcha), std::move(verify)) : closeUnsolved();
    };
    auto* view = new SearchResultsView(std::move(inputs), std::move(services));
    view->resize(1000, 800);
    view->show();
    views.emplace_back(view);
    return view;
  }

  // Turns the picture right and drags like a person: a few points ending
  // where the angle says.
  QCoro::Task<std::optional<Json>> solveCaptcha(
      RotateCaptchaModel captcha, std::function<QCoro::Task<Json>(QString, int, Json)> verify) {
    const int angle = catalogue->captchas().answer(captcha.id).value_or(0);
    Json track = Json::array();
    const qint64 start = QDateTime::currentMSecsSinceEpoch();
    for (int step = 0; step <= 4; ++step) {
      track.push_back(Json{{"x", angle / 360.0 * 242.0 * step / 4}, {"t", start + step * 40}});
    }
    QCoro::Task<Json> verifying = verify(captcha.id, angle, track);
    Json token = co_await std::move(verifying);
    co_return std::optional<Json>(std::move(token));
  }
  static QCoro::Task<std::optional<Json>> closeUnsolved() { co_return std::nullopt; }

  QString currentBody(SearchResultsView* view) {
    return view->findChild<QStackedWidget*>(QStringLiteral("searchResultsBody"))
        ->currentWidget()
        ->objectName();
  }
  QAbstractButton* loadMoreTile(SearchResultsView* view) {
    return view->findChild<QAbstractButton*>(QStringLiteral("searchLoadMore"));
  }
  static QUrlQuery queryOf(const RecordedRequest& request) { return request.query; }
  int pageOf(const RecordedRequest& request) {
    return queryOf(request).queryItemValue(QStringLiteral("page")).toInt();
  }

  void TearDown() override {
    views.clear();
    BrowsePageTest::TearDown();
  }

  std::optional<QString> searchToken;
  QStringList searched;
  std::vector<Json> opened;
  int prompts = 0;
  std::vector<std::unique_ptr<SearchResultsView>> views;
};

TEST_F(SearchResultsViewTest, PagesOfTwentyKeepTheTileUntilAShortPageAndCardsOpenVideos) {
  int calls = 0;
  router->setOverride("GET", "/api/search", [&](const RecordedRequest&) {
    ++calls;
    return FakeReply::json(ok(Json{{"list", calls == 1 ? videos(20) : Json::array()}}));
  });
  SearchResultsView* view = open(QStringLiteral("影片"));
  ASSERT_TRUE(waitFor([&] { return view->results().size() == 20 && !view->isLoading(); }));
  EXPECT_EQ(currentBody(view), QStringLiteral("searchResultsScroll"));
  ASSERT_TRUE(loadMoreTile(view)->isVisible());
  EXPECT_EQ(view->columns(), 5);
  click(loadMoreTile(view));
  click(loadMoreTile(view));  // a second click while the load runs does nothing
  ASSERT_TRUE(waitFor([&] { return !view->hasMore() && !view->isLoading(); }));
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(pageOf(requestsTo("/api/search").at(1)), 2);
  EXPECT_EQ(view->results().size(), 20u);
  EXPECT_FALSE(loadMoreTile(view)->isVisible());

  auto* card = view->findChild<VideoCard*>(QStringLiteral("searchResult0"));
  ASSERT_NE(card, nullptr);
  click(card);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0]["vod_id"], 1);

  answer("/api/search", Json{{"list", videos(19)}});
  SearchResultsView* short19 = open(QStringLiteral("短"));
  ASSERT_TRUE(waitFor([&] { return short19->results().size() == 19 && !short19->isLoading(); }));
  EXPECT_FALSE(short19->hasMore());
  EXPECT_FALSE(loadMoreTile(short19)->isVisible());
}

TEST_F(SearchResultsViewTest, AFailedSecondPageKeepsTheGridAndTheTileAsksForThatPageAgain) {
  int calls = 0;
  router->setOverride("GET", "/api/search", [&](const RecordedRequest&) {
    ++calls;
    if (calls == 2) return FakeReply::json(Json{{"code", 500}, {"msg", "boom"}}, 500);
    return FakeReply::json(ok(Json{{"list", videos(20, calls * 100)}}));
  });
  SearchResultsView* view = open(QStringLiteral("影片"));
  ASSERT_TRUE(waitFor([&] { return view->results().size() == 20 && !view->isLoading(); }));
  click(loadMoreTile(view));
  ASSERT_TRUE(waitFor([&] { return calls == 2 && !view->isLoading(); }));
  EXPECT_TRUE(view->error().has_value());
  EXPECT_EQ(currentBody(view), QStringLiteral("searchResultsScroll"));  // no error over results
  EXPECT_TRUE(loadMoreTile(view)->isVisible());
  click(loadMoreTile(view));
  ASSERT_TRUE(waitFor([&] { return view->results().size() == 40 && !view->isLoading(); }));
  const auto requests = requestsTo("/api/search");
  ASSERT_EQ(requests.size(), 3);
  EXPECT_EQ(pageOf(requests[1]), 2);
  EXPECT_EQ(pageOf(requests[2]), 2);
}

TEST_F(SearchResultsViewTest, RefusalsAndFailuresShowTheirTextsAndRetryLoadsAgain) {
  router->setOverride("GET", "/api/search",
                      FakeReply::json(Json{{"code", 4003}, {"msg", "不允许"}}, 200));
  SearchResultsView* view = open(QStringLiteral("任意"));
  ASSERT_TRUE(waitFor([&] { return view->error().has_value(); }));
  EXPECT_EQ(*view->error(), QStringLiteral("网络请求失败，请稍后重试（NET-001）"));
  EXPECT_EQ(currentBody(view), QStringLiteral("searchResultsError"));
  EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("searchResultsErrorText"))->text(),
            *view->error());
  router->clearOverride("GET", "/api/search");
  click(view->findChild<QAbstractButton*>(QStringLiteral("searchRetry")));
  ASSERT_TRUE(waitFor([&] { return !view->isLoading() && !view->error(); }));
  EXPECT_EQ(currentBody(view), QStringLiteral("searchResultsEmpty"));  // nothing matches

  // The header's chips search again.
  click(view->findChild<QAbstractButton*>(QStringLiteral("searchResultsHot0")));
  click(view->findChild<QAbstractButton*>(QStringLiteral("searchResultsHistory0")));
  EXPECT_EQ(searched, (QStringList{QStringLiteral("零点列车"), QStringLiteral("灯塔")}));
}

TEST_F(SearchResultsViewTest, A4001AsksForTheCaptchaOnceAndSearchesAgainWithTheToken) {
  keepHeldRequestsWaiting();
  catalogue->setSearchCaptchaAfter(1);
  SearchResultsView* first = open(QStringLiteral("国语"));
  ASSERT_TRUE(waitFor([&] { return first->results().size() == 20 && !first->isLoading(); }));
  // The gate's count is used up: the next searches are refused.
  auto gate = hold("/api/captcha/rotate");
  SearchResultsView* view = open(QStringLiteral("灯塔"));
  ASSERT_TRUE(waitFor([&] { return view->isCaptchaBusy(); }));
  // The search waits for the answer: it is not "nothing found".
  EXPECT_EQ(currentBody(view), QStringLiteral("searchResultsLoading"));
  // A second refusal while the flow runs opens no second dialog.
  view->chooseSort(QStringLiteral("time"));
  ASSERT_TRUE(waitFor([&] { return requestsTo("/api/search").size() == 3 && !view->isLoading(); }));
  gate->open();
  ASSERT_TRUE(waitFor([&] { return !view->isCaptchaBusy() && !view->results().empty(); }));
  EXPECT_EQ(prompts, 1);
  ASSERT_TRUE(searchToken.has_value());
  const auto requests = requestsTo("/api/search");
  const RecordedRequest& last = requests.back();
  EXPECT_EQ(QString::fromUtf8(last.header("X-Search-Token")), *searchToken);
  EXPECT_EQ(pageOf(last), 1);
  EXPECT_NE(view->results()[0]["vod_name"].get<std::string>().find("灯塔"), std::string::npos);
}

TEST_F(SearchResultsViewTest, AClosedCaptchaLeavesNoResultsAndAFailedFetchShowsItsText) {
  catalogue->setSearchCaptchaAfter(0);
  router->setOverride("GET", "/api/search",
                      FakeReply::json(Json{{"code", 4001}, {"msg", "需要验证"}}, 200));
  SearchResultsView* view = open(QStringLiteral("灯塔"), false);
  ASSERT_TRUE(waitFor([&] { return prompts == 1 && !view->isCaptchaBusy(); }));
  EXPECT_FALSE(view->error().has_value());
  EXPECT_EQ(currentBody(view), QStringLiteral("searchResultsEmpty"));
  EXPECT_EQ(view->findChild<QLabel*>(QStringLiteral("searchResultsEmptyText"))->text(),
            QStringLiteral("未找到相关视频"));

  searchToken = QStringLiteral("st.old");
  router->setOverride("GET", "/api/captcha/rotate",
                      FakeReply::json(Json{{"code", 500}, {"msg", "x"}}, 500));
  SearchResultsView* failing = open(QStringLiteral("灯塔"), false);
  ASSERT_TRUE(waitFor([&] { return failing->error().has_value(); }));
  EXPECT_FALSE(searchToken.has_value());  // dropped by the refusal
  EXPECT_TRUE(failing->error()->endsWith(QStringLiteral("（VAL-001）")))
      << failing->error()->toStdString();
  EXPECT_EQ(prompts, 1);
}

TEST_F(SearchResultsViewTest, FiltersResetAndSupersedeARunningLoad) {
  keepHeldRequestsWaiting();
  auto gate = hold("/api/search");
  SearchResultsView* view = open(QStringLiteral("国语"));
  ASSERT_TRUE(waitFor([&] { return requestsTo("/api/search").size() == 1; }));
  auto* year = view->findChild<QComboBox*>(QStringLiteral("searchYearFilter"));
  ASSERT_EQ(year->count(), 28);  // "全部年份" and 27 years
  EXPECT_EQ(year->itemText(1), QStringLiteral("2025"));
  EXPECT_EQ(year->itemText(27), QStringLiteral("1999"));
  auto* clear = view->findChild<QAbstractButton*>(QStringLiteral("searchClearFilters"));
  EXPECT_FALSE(clear->isVisible());

  emit year->activated(2);  // 2024, while page 1 without filters is still on its way
  EXPECT_TRUE(clear->isVisible());
  ASSERT_TRUE(waitFor([&] { return requestsTo("/api/search").size() == 2; }));
  EXPECT_EQ(queryOf(requestsTo("/api/search")[1]).queryItemValue(QStringLiteral("years")),
            QStringLiteral("2024"));
  gate->open();
  ASSERT_TRUE(waitFor([&] { return !view->isLoading(); }));
  ASSERT_FALSE(view->results().empty());
  for (const Json& item : view->results()) EXPECT_EQ(item["vod_year"], "2024") << item.dump();

  auto* sort = view->findChild<QComboBox*>(QStringLiteral("searchSortFilter"));
  emit year->activated(0);  // "全部年份"
  emit sort->activated(1);  // "最新发布"
  EXPECT_TRUE(clear->isVisible());
  emit sort->activated(0);  // "相关度" again
  EXPECT_FALSE(clear->isVisible());
  EXPECT_FALSE(view->isFilterActive());
}

TEST_F(SearchResultsViewTest, TypeFilterOffersTheCategoriesOrOnlyAllTypes) {
  SearchResultsView* view = open(QStringLiteral("国语"));
  auto* type = view->findChild<QComboBox*>(QStringLiteral("searchTypeFilter"));
  ASSERT_TRUE(waitFor([&] { return type->count() == 5; }));
  EXPECT_EQ(type->itemText(0), QStringLiteral("全部类型"));
  EXPECT_EQ(type->itemText(1), QStringLiteral("电影"));

  router->setOverride("GET", "/api/categories", FakeReply::json(Json{{"code", 1}}, 500));
  SearchResultsView* failed = open(QStringLiteral("国语"));
  QTest::qWait(300);
  EXPECT_EQ(failed->findChild<QComboBox*>(QStringLiteral("searchTypeFilter"))->count(), 1);
}

TEST_F(SearchResultsViewTest, FilterBoxesAndTheirMenusTakeTheThemesColours) {
  SearchResultsView* view = open(QStringLiteral("国语"));
  for (const ThemeMode mode : {ThemeMode::dark, ThemeMode::light}) {
    theme.setMode(mode);
    const AppThemeData& data = theme.theme();
    // As the window's root does at every theme change.
    view->setPalette(AppTheme::qtPalette(data));
    view->setStyleSheet(AppTheme::styleSheet(data));
    const char* const mode_name = mode == ThemeMode::dark ? "dark" : "light";
    for (const char* name :
         {"searchTypeFilter", "searchYearFilter", "searchAreaFilter", "searchSortFilter"}) {
      auto* box = view->findChild<QComboBox*>(QString::fromLatin1(name));
      ASSERT_NE(box, nullptr) << name;
      const QImage shown = box->grab().toImage();
      EXPECT_EQ(QColor(shown.pixel(4, shown.height() / 2)), data.colors.surfaceVariant)
          << name << " " << mode_name;
      EXPECT_EQ(box->palette().color(QPalette::Text), data.colors.textPrimary) << name;
    }
    auto* sort = view->findChild<QComboBox*>(QStringLiteral("searchSortFilter"));
    sort->showPopup();
    QAbstractItemView* menu = sort->view();
    ASSERT_TRUE(waitFor([&] { return menu->isVisible(); }));
    const QImage list = menu->grab().toImage();
    EXPECT_EQ(QColor(list.pixel(2, list.height() / 2)), data.colors.surfaceVariant) << mode_name;
    EXPECT_EQ(menu->palette().color(QPalette::Text), data.colors.textPrimary) << mode_name;
    sort->hidePopup();
  }
}

// A box whose list was opened under the pointer and closed with Escape after
// the pointer went on elsewhere, as Windows delivers it: the moves over the
// list go to the list's window alone, and the box hears of no leave. It no
// longer draws the accent border of a box under the pointer; only the box
// under the pointer may.
TEST_F(SearchResultsViewTest, AFilterBoxClosedWithEscapeLooksActiveOnlyUnderThePointer) {
  SearchResultsView* view = open(QStringLiteral("国语"));
  const AppThemeData& data = theme.theme();
  view->setPalette(AppTheme::qtPalette(data));
  view->setStyleSheet(AppTheme::styleSheet(data));
  auto* year = view->findChild<QComboBox*>(QStringLiteral("searchYearFilter"));
  auto* area = view->findChild<QComboBox*>(QStringLiteral("searchAreaFilter"));
  ASSERT_TRUE(year && area);
  testing::expectHoverFollowsThePointerAfterEscape(view, year, area, QColor::fromRgba(AppTheme::kAccent));
}

}  // namespace
}  // namespace vorn
