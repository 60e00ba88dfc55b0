// The discover page against the catalogue: the listing's query, category ids
// and names, paging and its end, late replies, the scroll listener, refresh
// and the grid's columns.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include "app/features/browse/browse_test_support.h"
#include "app/features/browse/discover_screen.h"
#include "app/features/browse/ranking_page_parts.h"
#include "app/theme/app_theme.h"
#include "app/theme/browse_metrics.h"
#include "app/ui/lazy_poster_grid.h"
#include "app/ui/video_card.h"
#include "platform/async/fire_and_forget.h"

namespace vorn {
namespace {

namespace bm = metrics::browse;

using testing::FakeReply;
using testing::RecordedRequest;
using Items = QList<std::pair<QString, QString>>;

const QString kListing = QStringLiteral("/api/category");
const QString kDiscoverCategoriesPath = QStringLiteral("/api/categories");

QString queryOf(const RecordedRequest& request, const char* name) {
  return request.query.queryItemValue(QString::fromLatin1(name), QUrl::FullyDecoded);
}

// Videos named by the request's sort and page.
Json pageOf(const RecordedRequest& request, int count) {
  Json list = Json::array();
  const int page = queryOf(request, "page").toInt();
  for (int index = 0; index < count; ++index) {
    list.push_back({{"vod_id", page * 1000 + index},
                    {"vod_name", QStringLiteral("%1-%2-%3")
                                     .arg(queryOf(request, "sort"))
                                     .arg(page)
                                     .arg(index)
                                     .toStdString()}});
  }
  return list;
}

class DiscoverScreenTest : public testing::BrowsePageTest {
 protected:
  std::unique_ptr<DiscoverScreen> open(int width = 1100, int height = 800) {
    auto page = std::make_unique<DiscoverScreen>(
        [this](const Json& video) { opened.push_back(video); }, services());
    page->resize(width, height);
    page->show();
    return page;
  }

  // Page n of every listing holds counts[n - 1] videos (none past the end).
  void servePages(std::vector<int> counts) {
    router->setOverride("GET", kListing, [counts](const RecordedRequest& request) {
      const size_t page = static_cast<size_t>(queryOf(request, "page").toInt());
      const int count = page >= 1 && page <= counts.size() ? counts[page - 1] : 0;
      return FakeReply::json(testing::ok(pageOf(request, count)));
    });
  }

  static bool settled(const DiscoverScreen& page) {
    return !page.isLoading() && !page.isLoadingMore();
  }

  // Waits for the n-th listing request and for the page to settle.
  bool waitListing(const DiscoverScreen& page, int n) {
    return waitFor([&] { return requestsTo(kListing).size() == n && settled(page); });
  }

  Items lastQuery() const {
    return requestsTo(kListing).last().query.queryItems(QUrl::FullyDecoded);
  }

  static QString text(const QWidget* page, const char* name) {
    auto* label = child<QLabel>(page, QString::fromLatin1(name));
    return label == nullptr ? QStringLiteral("<none>") : label->text();
  }

  std::vector<Json> opened;
};

TEST_F(DiscoverScreenTest, CategoryIdsAndNames) {
  struct Case {
    const char* category;
    qint64 id;
  };
  const Case ids[] = {
      {R"({"type_id": 7})", 7},
      {R"({"type_id": "7"})", 7},
      {R"({"id": 3})", 3},
      {R"({"type_id": null, "id": "12"})", 12},
      {R"({"type_id": "abc", "id": 3})", 0},
      {R"({"type_id": null, "id": null})", 0},
      {R"({"type_id": 2.5, "id": 3})", 0},
  };
  for (const Case& c : ids) {
    SCOPED_TRACE(c.category);
    EXPECT_EQ(DiscoverScreen::_getCategoryId(Json::parse(c.category)), c.id);
  }
  const Json onlyName = Json::parse(R"({"type_id": 5, "name": "纪录片"})");
  EXPECT_EQ(DiscoverScreen::tabLabel(onlyName), "纪录片");
  EXPECT_EQ(DiscoverScreen::headerName(onlyName), "");
  // First not null, even when blank.
  const Json blank = Json::parse(R"({"type_name": "", "title": "标题", "name": "名"})");
  EXPECT_EQ(DiscoverScreen::tabLabel(blank), "");
  EXPECT_EQ(DiscoverScreen::headerName(Json::parse(R"({"type_name": null, "title": 9})")), "9");
}

TEST_F(DiscoverScreenTest, SelectionsMakeTheExactQuery) {
  answer(kDiscoverCategoriesPath, Json::parse(R"([
      {"type_id": 1, "type_name": "电影",
       "filters": {"areas": ["日本", "全部"], "classes": ["剧情"], "years": [2024, "更早"]}},
      {"type_id": 2, "type_name": "电视剧", "filters": {"areas": "日本", "years": ["2025"]}}])"));
  servePages({10});
  auto page = open();
  ASSERT_TRUE(waitListing(*page, 1));
  EXPECT_EQ(lastQuery(), (Items{{"type", "1"}, {"sort", "time"}, {"page", "1"}, {"limit", "45"}}));
  EXPECT_EQ(text(page.get(), "discoverBrowsing"), "正在浏览 电影");

  click(child(page.get(), "discoverChip_year_1"));  // a number shown and sent as text
  ASSERT_TRUE(waitListing(*page, 2));
  click(child(page.get(), "discoverChip_region_2"));  // "全部" above index 0 is a value
  ASSERT_TRUE(waitListing(*page, 3));
  click(child(page.get(), "discoverChip_sort_2"));
  ASSERT_TRUE(waitListing(*page, 4));
  click(child(page.get(), "discoverChip_type_1"));
  ASSERT_TRUE(waitListing(*page, 5));
  EXPECT_EQ(lastQuery(), (Items{{"type", "1"},
                                {"areas", "全部"},
                                {"classes", "剧情"},
                                {"years", "2024"},
                                {"sort", "score"},
                                {"page", "1"},
                                {"limit", "45"}}));
  EXPECT_EQ(text(page.get(), "discoverSummaryPill"), "全部 · 剧情 · 2024");

  // The selected chip or tab sends nothing.
  click(child(page.get(), "discoverChip_type_1"));
  click(child(page.get(), "discoverChip_sort_2"));
  click(child(page.get(), "discoverTab0"));
  QTest::qWait(100);
  EXPECT_EQ(requestsTo(kListing).size(), 5);

  // Another category: region, type and year back to "全部", the sort kept;
  // a "filters" entry that is no list gives no row.
  click(child(page.get(), "discoverTab1"));
  ASSERT_TRUE(waitListing(*page, 6));
  EXPECT_EQ(lastQuery(), (Items{{"type", "2"}, {"sort", "score"}, {"page", "1"}, {"limit", "45"}}));
  EXPECT_EQ(child(page.get(), "discoverRow_region"), nullptr);
  EXPECT_EQ(child(page.get(), "discoverRow_type"), nullptr);
  EXPECT_NE(child(page.get(), "discoverRow_year"), nullptr);
  EXPECT_EQ(text(page.get(), "discoverSummaryPill"), "全部内容");
  EXPECT_EQ(text(page.get(), "discoverBrowsing"), "正在浏览 电视剧");
}

// Thirty years do not fit one line of a narrow page: the chips wrap under one
// another, right of a label (icon and name) as wide in every row, and the
// panel is tall enough that every chip can be seen and clicked.
TEST_F(DiscoverScreenTest, FilterChipsWrapBesideALabelOfFixedWidth) {
  Json years = Json::array();
  for (int year = 2025; year > 1995; --year) years.push_back(std::to_string(year));
  Json category = {{"type_id", 1}, {"type_name", "电影"},
                   {"filters", {{"areas", Json::array({"日本", "韩国"})}, {"years", years}}}};
  answer(kDiscoverCategoriesPath, Json::array({category}));
  servePages({10});
  auto page = open(800, 900);
  ASSERT_TRUE(waitListing(*page, 1));
  QCoreApplication::processEvents();
  QWidget* panel = child(page.get(), "discoverFilterPanel");
  QWidget* first = child(page.get(), "discoverChip_year_0");
  QWidget* last = child(page.get(), "discoverChip_year_30");
  ASSERT_NE(last, nullptr);
  EXPECT_GT(last->mapTo(page.get(), QPoint()).y(), first->mapTo(page.get(), QPoint()).y());
  for (int index = 0; index <= 30; ++index) {
    QWidget* chip = child(page.get(), QStringLiteral("discoverChip_year_%1").arg(index));
    const QRect place(chip->mapTo(panel, QPoint()), chip->size());
    EXPECT_TRUE(panel->rect().contains(place)) << index;
    EXPECT_LE(place.right(), page->width());
  }
  int labelWidth = -1;
  for (const char* key : {"sort", "region", "year"}) {
    QWidget* label = child(page.get(), QStringLiteral("discoverRowLabel_") + QLatin1String(key));
    ASSERT_NE(label, nullptr) << key;
    ASSERT_NE(child(label, QStringLiteral("discoverRowIcon_") + QLatin1String(key)), nullptr);
    if (labelWidth < 0) labelWidth = label->width();
    EXPECT_EQ(label->width(), labelWidth) << key;
  }
  click(last);
  ASSERT_TRUE(waitListing(*page, 2));
  EXPECT_EQ(queryOf(requestsTo(kListing).last(), "years"), "1996");
}

// Each row's name stands level with its first line of chips, at every text
// size and weight: their middles are on one line.
TEST_F(DiscoverScreenTest, EachRowsNameIsCentredOnItsFirstLineOfChips) {
  Json category = {{"type_id", 1}, {"type_name", "电影"},
                   {"filters", {{"areas", Json::array({"日本", "韩国"})},
                                {"classes", Json::array({"剧情", "喜剧"})},
                                {"years", Json::array({"2025", "2024"})}}}};
  answer(kDiscoverCategoriesPath, Json::array({category}));
  servePages({10});
  struct Case {
    const char* name;
    Typography typography;
  };
  const Case cases[] = {
      {"standard", {DesktopFontFamily::system, DesktopFontWeight::regular, 1.0}},
      {"large and bold",
       {DesktopFontFamily::system, DesktopFontWeight::bold, infoOf(DesktopFontScale::extraLarge).factor}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    theme.setTypography(c.typography);
    auto page = open();
    ASSERT_TRUE(waitFor([&] { return child(page.get(), "discoverChip_year_0") != nullptr && settled(*page); }));
    QCoreApplication::processEvents();
    for (const char* key : {"sort", "region", "type", "year"}) {
      SCOPED_TRACE(key);
      QWidget* box = child(page.get(), QStringLiteral("discoverRowLabel_") + QLatin1String(key));
      ASSERT_NE(box, nullptr);
      QLabel* name = nullptr;
      for (QLabel* label : box->findChildren<QLabel*>()) {
        if (!label->text().isEmpty()) name = label;
      }
      ASSERT_NE(name, nullptr);
      QWidget* chip = child(page.get(), QStringLiteral("discoverChip_%1_0").arg(QLatin1String(key)));
      ASSERT_NE(chip, nullptr);
      const auto middle = [&](QWidget* widget) {
        return widget->mapTo(page.get(), QPointF(0, widget->height() / 2.0)).y();
      };
      EXPECT_NEAR(middle(name), middle(chip), 0.5);
      EXPECT_NEAR(middle(child(box, QStringLiteral("discoverRowIcon_") + QLatin1String(key))),
                  middle(chip), 0.5);
    }
  }
}

TEST_F(DiscoverScreenTest, ACategoryWithOnlyANameShowsItOnTheTabOnly) {
  answer(kDiscoverCategoriesPath, Json::parse(R"([{"id": 4, "name": "纪录片"}])"));
  servePages({3});
  auto page = open();
  ASSERT_TRUE(waitListing(*page, 1));
  EXPECT_EQ(queryOf(requestsTo(kListing).last(), "type"), "4");
  EXPECT_EQ(child<QAbstractButton>(page.get(), "discoverTab0")->text(), "纪录片");
  EXPECT_EQ(text(page.get(), "discoverBrowsing"), "正在浏览 全部分类");
}

TEST_F(DiscoverScreenTest, UnusableCategoriesLeaveOnlyTheSortRow) {
  struct Case {
    const char* name;
    FakeReply reply;
  };
  const Case cases[] = {
      {"refused", FakeReply::json({{"code", 500}, {"msg", "坏了"}})},
      {"a non-map element", FakeReply::json(testing::ok(Json::parse(R"([{"type_id": 1}, "x"])")))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    router->setOverride("GET", kDiscoverCategoriesPath, c.reply);
    servePages({0});
    const int before = static_cast<int>(requestsTo(kListing).size());
    auto page = open();
    ASSERT_TRUE(waitListing(*page, before + 1));
    EXPECT_EQ(queryOf(requestsTo(kListing).last(), "type"), "0");
    EXPECT_TRUE(page->categories().empty());
    EXPECT_EQ(child(page.get(), "discoverTab0"), nullptr);
    EXPECT_NE(child(page.get(), "discoverRow_sort"), nullptr);
    EXPECT_EQ(child(page.get(), "discoverRow_region"), nullptr);
    EXPECT_TRUE(child(page.get(), "discoverEmpty")->isVisible());
  }
}

TEST_F(DiscoverScreenTest, PagesEndAsTheirSizesSay) {
  struct Case {
    std::vector<int> pages;
    int loads;  // listing requests in all
    size_t shown;
    bool empty;
  };
  const Case cases[] = {
      {{45, 0}, 2, 45, false},
      {{44}, 1, 44, false},
      {{0}, 1, 0, true},
      {{45, 45, 10}, 3, 100, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.pages));
    servePages(c.pages);
    const int before = static_cast<int>(requestsTo(kListing).size());
    auto page = open();
    ASSERT_TRUE(waitListing(*page, before + 1));
    // Scroll to the end until no page is asked for any more.
    for (int load = 2; load <= c.loads; ++load) {
      QScrollBar* bar = page->grid()->verticalScrollBar();
      ASSERT_TRUE(waitFor([&] { return bar->maximum() > 0; }));
      bar->setValue(bar->maximum());
      ASSERT_TRUE(waitListing(*page, before + load));
      EXPECT_EQ(queryOf(requestsTo(kListing).last(), "page"), QString::number(load));
    }
    EXPECT_FALSE(page->hasMore());
    EXPECT_EQ(page->videos().size(), c.shown);
    EXPECT_EQ(text(page.get(), "discoverCountPill"), QString::number(c.shown) + " 部内容");
    EXPECT_EQ(child(page.get(), "discoverEmpty")->isVisible(), c.empty);
    EXPECT_EQ(child(page.get(), "discoverEnd")->isVisible(), !c.empty);
    page->grid()->verticalScrollBar()->setValue(page->grid()->verticalScrollBar()->maximum());
    QTest::qWait(50);
    EXPECT_EQ(requestsTo(kListing).size(), before + c.loads) << "nothing past the end";
  }
}

TEST_F(DiscoverScreenTest, TheEmptyStateAsksForTheListingAgain) {
  servePages({0});
  auto page = open();
  ASSERT_TRUE(waitListing(*page, 1));
  ASSERT_TRUE(child(page.get(), "discoverEmpty")->isVisible());
  servePages({3});
  auto* retry = child<QPushButton>(page.get(), QStringLiteral("discoverRetry"));
  ASSERT_NE(retry, nullptr);
  ASSERT_TRUE(retry->isVisible());
  retry->click();
  ASSERT_TRUE(waitListing(*page, 2));
  EXPECT_EQ(page->videos().size(), 3u);
  EXPECT_FALSE(child(page.get(), "discoverEmpty")->isVisible());
}

TEST_F(DiscoverScreenTest, AFailedNextPageRollsBackItsNumber) {
  router->setOverride("GET", kListing, [](const RecordedRequest& request) {
    if (queryOf(request, "page") == "2") return FakeReply::json({{"code", 500}, {"msg", "x"}});
    return FakeReply::json(testing::ok(pageOf(request, 45)));
  });
  auto page = open();
  ASSERT_TRUE(waitListing(*page, 1));
  platform::fireAndForget(page->_loadMore());
  EXPECT_EQ(page->currentPage(), 2) << "set before the wait";
  ASSERT_TRUE(waitListing(*page, 2));
  // A refusal reads as an empty page: the list ends there.
  EXPECT_EQ(page->videos().size(), 45u);
  EXPECT_FALSE(page->hasMore());
}

TEST_F(DiscoverScreenTest, AFirstPageDropsTheNextPageUnderWay) {
  keepHeldRequestsWaiting();
  router->setOverride("GET", kListing, [](const RecordedRequest& request) {
    return FakeReply::json(testing::ok(pageOf(request, 45)));
  });
  auto page = open();
  ASSERT_TRUE(waitListing(*page, 1));
  std::shared_ptr<testing::ReplyGate> gate = hold(kListing);
  platform::fireAndForget(page->_loadMore());
  ASSERT_TRUE(waitFor([&] { return requestsTo(kListing).size() == 2; }));
  EXPECT_TRUE(page->isLoadingMore());
  click(child(page.get(), "discoverChip_sort_1"));
  EXPECT_FALSE(page->isLoadingMore());
  EXPECT_TRUE(page->isLoading());
  EXPECT_EQ(text(page.get(), "discoverCountPill"), "0 部内容");
  EXPECT_TRUE(child(page.get(), "discoverLoadingGrid")->isVisible());
  ASSERT_TRUE(waitFor([&] { return requestsTo(kListing).size() == 3; }));
  gate->open();
  ASSERT_TRUE(waitFor([&] { return settled(*page) && !page->videos().empty(); }));
  QTest::qWait(50);
  EXPECT_EQ(page->currentPage(), 1);
  ASSERT_EQ(page->videos().size(), 45u) << "the old page 2 was dropped";
  EXPECT_EQ(page->videos()[0]["vod_name"], "hot-1-0");
}

TEST_F(DiscoverScreenTest, NoNextPageIsAskedForWhileTheFirstLoads) {
  keepHeldRequestsWaiting();
  servePages({45, 45});
  auto page = open();
  ASSERT_TRUE(waitListing(*page, 1));
  std::shared_ptr<testing::ReplyGate> gate = hold(kListing);
  click(child(page.get(), "discoverChip_sort_1"));
  ASSERT_TRUE(waitFor([&] { return requestsTo(kListing).size() == 2; }));
  platform::fireAndForget(page->_loadMore());
  EXPECT_FALSE(page->isLoadingMore());
  EXPECT_EQ(page->currentPage(), 1);
  gate->open();
  ASSERT_TRUE(waitListing(*page, 2));
  QTest::qWait(50);
  EXPECT_EQ(requestsTo(kListing).size(), 2) << "page 2 would be lost under page 1";
  EXPECT_EQ(page->videos().size(), 45u);
}

TEST_F(DiscoverScreenTest, OnlyTheLastOfTwoQuickChoicesShows) {
  keepHeldRequestsWaiting();
  router->setOverride("GET", kListing, [](const RecordedRequest& request) {
    return FakeReply::json(testing::ok(pageOf(request, 3)));
  });
  auto page = open();
  ASSERT_TRUE(waitListing(*page, 1));
  std::shared_ptr<testing::ReplyGate> gate = hold(kListing);
  click(child(page.get(), "discoverChip_sort_1"));
  click(child(page.get(), "discoverChip_sort_2"));
  ASSERT_TRUE(waitFor([&] { return requestsTo(kListing).size() == 3; }));
  gate->open();
  ASSERT_TRUE(waitFor([&] { return settled(*page) && !page->videos().empty(); }));
  QTest::qWait(100);
  ASSERT_EQ(page->videos().size(), 3u);
  EXPECT_EQ(page->videos()[0]["vod_name"], "score-1-0");
}

TEST_F(DiscoverScreenTest, ScrollingStepsMoveThePanelAndTheTopButton) {
  servePages({44});
  auto page = open(1100, 700);
  ASSERT_TRUE(waitListing(*page, 1));
  QScrollBar* bar = page->grid()->verticalScrollBar();
  ASSERT_TRUE(waitFor([&] { return bar->maximum() > 900; }));

  // Steps of 8 px never hide the panel, however far they go.
  const int updates = page->scrollStateUpdates();
  for (int offset = 8; offset <= 160; offset += 8) bar->setValue(offset);
  EXPECT_TRUE(page->showFilters());
  EXPECT_EQ(page->scrollStateUpdates(), updates);
  bar->setValue(169);
  EXPECT_FALSE(page->showFilters()) << "9 px down hides";
  EXPECT_EQ(page->scrollStateUpdates(), updates + 1);
  bar->setValue(161);
  EXPECT_FALSE(page->showFilters()) << "8 px up keeps it hidden";
  bar->setValue(152);
  EXPECT_TRUE(page->showFilters()) << "9 px up shows";

  struct Step {
    int offset;
    bool backToTop;
  };
  for (const Step step : {Step{500, false}, Step{501, true}, Step{500, false}, Step{700, true}}) {
    bar->setValue(step.offset);
    EXPECT_EQ(page->showBackToTop(), step.backToTop) << step.offset;
    EXPECT_EQ(child(page.get(), "discoverBackToTop")->isVisible(), step.backToTop) << step.offset;
  }
  // At the grid's bottom right from its first showing, and after a resize.
  QWidget* top = child(page.get(), "discoverBackToTop");
  const auto expectInTheCorner = [&] {
    const QWidget* grid = top->parentWidget();
    EXPECT_EQ(top->geometry().bottomRight(),
              QPoint(grid->width() - 1 - bm::kPageMargin, grid->height() - 1 - bm::kPageMargin));
  };
  expectInTheCorner();
  page->resize(1300, 820);
  QCoreApplication::processEvents();
  expectInTheCorner();
  click(top);
  EXPECT_EQ(bar->value(), 0);
  EXPECT_FALSE(page->showBackToTop());
}

TEST_F(DiscoverScreenTest, TheSelectedTabIsFilledWithTheAccentGradient) {
  servePages({12});
  auto page = open(1100, 700);
  ASSERT_TRUE(waitListing(*page, 1));
  RankingCategoryChip* selected = nullptr;
  for (auto* tab : page->findChildren<RankingCategoryChip*>()) {
    if (tab->objectName().startsWith(QStringLiteral("discoverTab")) && tab->isSelected()) {
      selected = tab;
    }
  }
  ASSERT_NE(selected, nullptr);
  const QImage image = selected->grab().toImage();
  const int middle = image.height() / 2;
  const int inset = 4;  // beside the label, inside the rounded ends
  const auto near = [](QColor found, QRgb expected) {
    const QColor want = QColor::fromRgba(expected);
    return std::abs(found.red() - want.red()) + std::abs(found.green() - want.green()) +
               std::abs(found.blue() - want.blue()) <
           60;
  };
  // From the accent at its start towards violet at its end.
  EXPECT_TRUE(near(image.pixelColor(inset, middle), AppTheme::kAccent))
      << image.pixelColor(inset, middle).name().toStdString();
  EXPECT_TRUE(near(image.pixelColor(image.width() - 1 - inset, middle), AppTheme::kAccentViolet))
      << image.pixelColor(image.width() - 1 - inset, middle).name().toStdString();
}

TEST_F(DiscoverScreenTest, RefreshKeepsAVanishedCategoryWithItsRows) {
  for (const bool kept : {true, false}) {
    SCOPED_TRACE(kept ? "kept" : "gone");
    router->clearOverride("GET", kDiscoverCategoriesPath);
    servePages({5});
    const int before = static_cast<int>(requestsTo(kListing).size());
    auto page = open();
    ASSERT_TRUE(waitListing(*page, before + 1));
    click(child(page.get(), "discoverChip_region_1"));
    ASSERT_TRUE(waitListing(*page, before + 2));
    if (!kept) answer(kDiscoverCategoriesPath, Json::parse(R"([{"type_id": 9, "type_name": "短剧"}])"));
    click(child(page.get(), "discoverRefresh"));
    ASSERT_TRUE(waitListing(*page, before + 3));
    EXPECT_EQ(page->selectedTypeId(), 1);
    EXPECT_EQ(queryOf(requestsTo(kListing).last(), "type"), "1");
    EXPECT_EQ(requestsTo(kListing).last().query.hasQueryItem("areas"), !kept);
    EXPECT_EQ(page->regions().size(), 11);
    EXPECT_EQ(child<QAbstractButton>(page.get(), "discoverTab0")->text(), kept ? "电影" : "短剧");
  }
}

TEST_F(DiscoverScreenTest, ColumnsFollowTheWidth) {
  LazyPosterGrid::Shape shape;
  for (const auto& [width, columns] :
       std::vector<std::pair<int, int>>{{300, 4}, {949, 4}, {950, 5}, {1140, 6}, {1710, 9}, {4000, 9}}) {
    EXPECT_EQ(LazyPosterGrid::columnsFor(width, shape), columns) << width;
  }
  servePages({20});
  auto page = open(1200, 800);
  ASSERT_TRUE(waitListing(*page, 1));
  ASSERT_TRUE(waitFor([&] { return page->posterGrid()->builtCount() > 0; }));
  EXPECT_EQ(page->posterGrid()->columns(),
            LazyPosterGrid::columnsFor(page->grid()->viewport()->width(), shape));
  EXPECT_LT(page->posterGrid()->builtCount(), 20) << "only the tiles near the view";
}

TEST_F(DiscoverScreenTest, ATileOpensItsVideoUnchanged) {
  answer(kListing, Json::parse(R"([{"vod_id": "x1", "vod_name": "一", "extra": [1, 2]}])"));
  auto page = open();
  ASSERT_TRUE(waitFor([&] { return child(page.get(), "discoverTile0") != nullptr; }));
  click(child(page.get(), "discoverTile0"));
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], page->videos()[0]);
  EXPECT_EQ(opened[0]["extra"], Json::parse("[1, 2]"));
}

TEST_F(DiscoverScreenTest, APageClosedWithRepliesHeldTouchesNothing) {
  keepHeldRequestsWaiting();
  hold(kListing);
  auto page = open();
  ASSERT_TRUE(waitFor([&] { return requestsTo(kListing).size() == 1; }));
  page.reset();
  router->release("GET", kListing);
  hold(kDiscoverCategoriesPath);
  page = open();
  ASSERT_TRUE(waitFor([&] { return sealed.innerRequestsTo(kDiscoverCategoriesPath).size() == 2; }));
  page.reset();
  router->release("GET", kDiscoverCategoriesPath);
  QTest::qWait(100);
  EXPECT_TRUE(opened.empty());
}

// The demo catalogue grown toward a real service's: well over a hundred
// videos a category, so the grid pages and scrolls as it does in use.
class DiscoverAtScaleTest : public DiscoverScreenTest {
 protected:
  int catalogueCopies() const override { return kScaledCopies; }

  // Scrolls to the end until the third page has come in.
  void scrollPastTheSecondPage(DiscoverScreen& page) {
    QScrollBar* bar = page.grid()->verticalScrollBar();
    while (page.currentPage() < 3) {
      ASSERT_TRUE(waitFor([&] { return settled(page) && bar->maximum() > 0; }));
      const int pages = page.currentPage();
      bar->setValue(bar->maximum());
      ASSERT_TRUE(waitFor([&] { return settled(page) && page.currentPage() > pages; }));
    }
    ASSERT_GT(bar->value(), 0);
  }

  // Scrolled down, the filter panel is folded away: a person scrolls up a
  // little to bring it back before choosing a chip.
  void clickChip(DiscoverScreen& page, const char* chip) {
    QScrollBar* bar = page.grid()->verticalScrollBar();
    bar->setValue(bar->value() - 2 * bm::kDiscoverScrollStep);
    QWidget* panel = child(&page, "discoverFilterPanel");
    QWidget* target = child(&page, QString::fromLatin1(chip));
    // Open far enough that the chip shows whole inside the panel.
    ASSERT_TRUE(waitFor([&] {
      const QRect inPanel(target->mapTo(panel, QPoint(0, 0)), target->size());
      return page.showFilters() && panel->rect().contains(inPanel);
    }));
    click(target);
  }

  // The grid shows the first page of the new list from its top, every tile
  // built from that list.
  static void expectTheNewFirstPage(DiscoverScreen& page) {
    ASSERT_TRUE(waitFor(
        [&] { return settled(page) && page.currentPage() == 1 && !page.videos().empty(); }));
    EXPECT_EQ(page.grid()->verticalScrollBar()->value(), 0);
    const Json& videos = page.videos();
    EXPECT_EQ(page.posterGrid()->count(), static_cast<int>(videos.size()));
    ASSERT_TRUE(waitFor([&] { return page.posterGrid()->tile(0) != nullptr; }));
    for (int index = 0; index < page.posterGrid()->count(); ++index) {
      auto* tile = static_cast<VideoCard*>(page.posterGrid()->tile(index));
      if (tile == nullptr) continue;
      EXPECT_EQ(tile->title().toStdString(), videos[static_cast<size_t>(index)]["vod_name"]) << index;
    }
  }
};

TEST_F(DiscoverAtScaleTest, EveryWayTheListChangesAfterTheSecondPageShowsTheNewList) {
  auto page = open(1100, 800);
  ASSERT_TRUE(waitFor([&] { return settled(*page) && !page->videos().empty(); }));
  ASSERT_EQ(page->videos().size(), 45u);
  struct Change {
    const char* what;
    std::function<void()> make;
  };
  const Change changes[] = {
      {"category tab", [&] { click(child(page.get(), "discoverTab1")); }},
      {"sort chip", [&] { clickChip(*page, "discoverChip_sort_1"); }},
      {"year chip, then all years",
       [&] {
         clickChip(*page, "discoverChip_year_1");
         ASSERT_TRUE(waitFor([&] { return settled(*page) && page->currentPage() == 1; }));
         click(child(page.get(), "discoverChip_year_0"));
       }},
      {"header refresh", [&] { click(child(page.get(), "discoverRefresh")); }},
      {"resize while the first page loads",
       [&] {
         std::shared_ptr<testing::ReplyGate> gate = hold(kListing);
         clickChip(*page, "discoverChip_sort_2");
         page->resize(1500, 900);
         QCoreApplication::processEvents();
         page->resize(1000, 700);
         QCoreApplication::processEvents();
         router->release("GET", kListing);
       }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    scrollPastTheSecondPage(*page);
    ASSERT_EQ(page->videos().size(), 135u);
    change.make();
    expectTheNewFirstPage(*page);
  }
}

}  // namespace
}  // namespace vorn
