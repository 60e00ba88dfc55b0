// The ranking page against the catalogue: paging and its end, board and
// category changes that drop late replies, the error panel, opening rows and
// hover.
#include <gtest/gtest.h>

#include <QCursor>
#include <QEnterEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <optional>

#include "app/drawn_colours.h"
#include "app/drawn_texts.h"
#include "app/features/browse/browse_test_support.h"
#include "app/features/browse/ranking_page.h"
#include "app/features/browse/ranking_page_parts.h"
#include "app/theme/app_theme.h"
#include "platform/async/fire_and_forget.h"

namespace vorn {
namespace {

using testing::FakeReply;
using testing::RecordedRequest;

const QString kRank = QStringLiteral("/api/rank");

// Entries named by board, page and position.
Json entries(const QString& board, int page, int count) {
  Json list = Json::array();
  for (int index = 0; index < count; ++index) {
    Json entry = Json::object();
    entry["id"] = page * 100 + index;
    entry["name"] = QStringLiteral("%1-%2-%3").arg(board).arg(page).arg(index).toStdString();
    list.push_back(entry);
  }
  return list;
}

QString rankingQueryOf(const RecordedRequest& request, const char* name) {
  return request.query.queryItemValue(QString::fromLatin1(name));
}

class RankingPageTest : public testing::BrowsePageTest {
 protected:
  std::unique_ptr<RankingPage> open() {
    auto page = std::make_unique<RankingPage>(
        [this](const Json& video) { opened.push_back(video); }, services());
    page->resize(1100, 800);
    page->show();
    return page;
  }

  // Page n of the board: `shape(page)` gives the reply's "data".
  void serve(std::function<Json(const QString& board, int page)> shape) {
    router->setOverride("GET", kRank, [shape](const RecordedRequest& request) {
      return FakeReply::json(
          testing::ok(shape(rankingQueryOf(request, "board"), rankingQueryOf(request, "page").toInt())));
    });
  }

  static bool loaded(const RankingPage& page) {
    return !page.isLoading() && !page.isLoadingMore();
  }

  std::vector<Json> opened;
};

TEST_F(RankingPageTest, PagesEndAsTheRepliesSay) {
  struct Case {
    const char* name;
    std::function<Json(const QString&, int)> shape;
    bool moreAfterFirst;
    bool moreAfterSecond;
  };
  const Case cases[] = {
      {"a bare list of 20, then a short page",
       [](const QString& board, int page) { return entries(board, page, page == 1 ? 20 : 5); },
       true, false},
      {"has_more false with 20",
       [](const QString& board, int page) {
         return Json{{"list", entries(board, page, 20)}, {"has_more", false}};
       },
       false, false},
      {"a has_more that is no boolean counts by size",
       [](const QString& board, int page) {
         return Json{{"list", entries(board, page, page == 1 ? 20 : 19)}, {"has_more", "yes"}};
       },
       true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    serve(c.shape);
    auto page = open();
    ASSERT_TRUE(waitFor([&] { return loaded(*page) && !page->items().empty(); }));
    EXPECT_EQ(page->items().size(), 20u);
    EXPECT_EQ(page->hasMore(), c.moreAfterFirst);
    if (c.moreAfterFirst) {
      // Scrolling near the end asks for page 2.
      QScrollBar* bar = page->list()->verticalScrollBar();
      ASSERT_TRUE(waitFor([&] { return bar->maximum() > 0; }));
      bar->setValue(bar->maximum());
      ASSERT_TRUE(waitFor([&] { return page->page() == 2 && loaded(*page); }));
      EXPECT_GT(page->items().size(), 20u);
      EXPECT_EQ(page->hasMore(), c.moreAfterSecond);
    }
    QCoreApplication::processEvents();
    auto* end = page->findChild<QLabel*>(QStringLiteral("rankingEnd"));
    ASSERT_NE(end, nullptr);
    EXPECT_TRUE(end->isVisibleTo(page.get()));
    EXPECT_TRUE(end->text().contains(QStringLiteral("榜单已全部呈现")));
  }
}

TEST_F(RankingPageTest, ABoardChangeDropsAMorePageUnderWay) {
  keepHeldRequestsWaiting();
  serve([](const QString& board, int page) { return entries(board, page, 20); });
  auto page = open();
  ASSERT_TRUE(waitFor([&] { return loaded(*page) && page->items().size() == 20; }));

  std::shared_ptr<testing::ReplyGate> gate = hold(kRank);
  platform::fireAndForget(page->loadMore());
  ASSERT_TRUE(waitFor([&] { return requestsTo(kRank).size() == 2; }));
  EXPECT_TRUE(page->isLoadingMore());
  click(child(page.get(), "rankingBoard_week"));
  EXPECT_FALSE(page->isLoadingMore()) << "the new first page forgets the further page";
  ASSERT_TRUE(waitFor([&] { return requestsTo(kRank).size() == 3; }));
  gate->open();
  ASSERT_TRUE(waitFor([&] { return loaded(*page) && !page->items().empty(); }));
  QTest::qWait(50);
  EXPECT_EQ(page->board(), "week");
  EXPECT_EQ(page->page(), 1);
  ASSERT_EQ(page->items().size(), 20u) << "page 2 of the day board was dropped";
  EXPECT_EQ(page->items()[0]["name"], "week-1-0");
}

TEST_F(RankingPageTest, AFailedFirstPageShowsTheErrorPanelUntilReloaded) {
  router->setOverride("GET", kRank, FakeReply::json({{"code", 500}, {"msg", "坏了"}}));
  auto page = open();
  ASSERT_TRUE(waitFor([&] { return page->errorMessage().has_value(); }));
  EXPECT_EQ(*page->errorMessage(), "榜单加载失败，请检查网络后重试");
  EXPECT_FALSE(page->hasMore());
  auto* reload = child<QAbstractButton>(page.get(), "rankingReload");
  ASSERT_NE(reload, nullptr);
  EXPECT_TRUE(reload->isVisibleTo(page.get()));
  EXPECT_EQ(reload->text(), "重新加载");
  EXPECT_EQ(child<QLabel>(page.get(), "rankingMessageTitle")->text(), "榜单加载失败");

  router->clearOverride("GET", kRank);
  click(reload);
  ASSERT_TRUE(waitFor([&] { return loaded(*page) && !page->items().empty(); }));
  EXPECT_FALSE(page->errorMessage().has_value());
}

TEST_F(RankingPageTest, FurtherPageFailureOnlyClearsItsFlag) {
  router->setOverride("GET", kRank, [](const RecordedRequest& request) {
    if (rankingQueryOf(request, "page") == "2") return FakeReply::json({{"code", 500}, {"msg", "x"}});
    return FakeReply::json(testing::ok(entries("day", 1, 20)));
  });
  auto page = open();
  ASSERT_TRUE(waitFor([&] { return loaded(*page) && page->items().size() == 20; }));
  platform::fireAndForget(page->loadMore());
  ASSERT_TRUE(waitFor([&] { return requestsTo(kRank).size() == 2 && loaded(*page); }));
  EXPECT_EQ(page->page(), 1);
  EXPECT_TRUE(page->hasMore());
  EXPECT_FALSE(page->errorMessage().has_value());
  EXPECT_EQ(page->items().size(), 20u);
}

TEST_F(RankingPageTest, RowsOpenWithTheirIdAsTextAndNotWithoutOne) {
  answer(kRank, Json::parse(R"([{"id":42,"name":"有编号"},{"id":" ","vod_id":"","name":"无编号"}])"));
  auto page = open();
  ASSERT_TRUE(waitFor([&] { return page->builtRow(1) != nullptr; }));
  click(page->builtRow(0));
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0]["id"], "42");
  EXPECT_EQ(opened[0]["name"], "有编号");
  EXPECT_FALSE(page->builtRow(1)->isTappable());
  click(page->builtRow(1));
  EXPECT_EQ(opened.size(), 1u);
}

TEST_F(RankingPageTest, ScrollingALongBoardKeepsOnlyTheRowsNearTheView) {
  serve([](const QString& board, int page) {
    return Json{{"list", entries(board, page, 20)}, {"has_more", page < 10}};
  });
  auto page = open();
  ASSERT_TRUE(waitFor([&] { return loaded(*page) && page->builtRow(0) != nullptr; }));
  const int atTop = page->builtRowCount();
  QScrollBar* bar = page->list()->verticalScrollBar();
  int most = atTop;
  while (page->hasMore() || page->isLoadingMore()) {
    ASSERT_TRUE(waitFor([&] { return loaded(*page) && bar->maximum() > 0; }));
    for (int value = bar->value(); value <= bar->maximum(); value += 200) {
      bar->setValue(value);
      most = std::max(most, page->builtRowCount());
    }
    bar->setValue(bar->maximum());
    if (!page->hasMore()) break;
    ASSERT_TRUE(waitFor([&] { return page->isLoadingMore() || loaded(*page); }));
  }
  ASSERT_EQ(page->items().size(), 200u);
  EXPECT_LE(most, 3 * atTop) << "the list grows with the view, not with the board";
  EXPECT_EQ(page->builtRow(0), nullptr);
  EXPECT_NE(page->builtRow(199), nullptr);

  bar->setValue(0);
  ASSERT_NE(page->builtRow(0), nullptr) << "built again when the view comes back";
  click(page->builtRow(0));
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0]["id"], "100");
}

TEST_F(RankingPageTest, AllCategoriesSendsNoCategoryId) {
  auto page = open();
  ASSERT_TRUE(waitFor([&] { return child(page.get(), "rankingCategory1") != nullptr && loaded(*page); }));
  EXPECT_TRUE(child(page.get(), "rankingFilterBar")->isVisible());
  click(child(page.get(), "rankingCategory1"));
  ASSERT_TRUE(waitFor([&] { return requestsTo(kRank).size() == 2 && loaded(*page); }));
  click(child(page.get(), "rankingCategory0"));
  ASSERT_TRUE(waitFor([&] { return requestsTo(kRank).size() == 3; }));
  const QList<RecordedRequest> sent = requestsTo(kRank);
  EXPECT_FALSE(sent[0].query.hasQueryItem("category_id"));
  EXPECT_EQ(rankingQueryOf(sent[1], "category_id"), QString::number(page->categories()[0]["type_id"].get<qint64>()));
  EXPECT_FALSE(sent[2].query.hasQueryItem("category_id"));
  EXPECT_EQ(rankingQueryOf(sent[2], "board"), "day");
  EXPECT_EQ(page->categoryId(), 0);
}

TEST_F(RankingPageTest, HoverMarksOnlyTheWidgetUnderThePointer) {
  answer(kRank, entries("day", 1, 4));
  // The pointer where an earlier test left it could lie over a row: away from the page.
  QCursor::setPos(-1000, -1000);
  auto page = open();
  ASSERT_TRUE(waitFor([&] { return page->builtRow(1) != nullptr; }));
  auto enter = [](QWidget* widget) {
    QEnterEvent event(QPointF(5, 5), QPointF(5, 5), widget->mapToGlobal(QPointF(5, 5)));
    QCoreApplication::sendEvent(widget, &event);
  };
  auto leave = [](QWidget* widget) {
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(widget, &event);
  };
  enter(page->builtRow(1));
  EXPECT_TRUE(page->builtRow(1)->isHovered());
  EXPECT_FALSE(page->builtRow(0)->isHovered());
  leave(page->builtRow(1));
  EXPECT_FALSE(page->builtRow(1)->isHovered());

  auto* month = child<RankingBoardButton>(page.get(), "rankingBoard_month");
  enter(month);
  EXPECT_TRUE(month->isHovered());
  EXPECT_FALSE(child<RankingBoardButton>(page.get(), "rankingBoard_day")->isHovered());
  ASSERT_TRUE(waitFor([&] { return child(page.get(), "rankingCategory0") != nullptr; }));
  auto* chip = child<RankingCategoryChip>(page.get(), "rankingCategory0");
  enter(chip);
  EXPECT_TRUE(chip->isHovered());
  leave(chip);
  EXPECT_FALSE(chip->isHovered());
}

TEST_F(RankingPageTest, APageClosedWithRepliesHeldTouchesNothing) {
  keepHeldRequestsWaiting();
  hold(kRank);
  hold(QStringLiteral("/api/categories"));
  auto page = open();
  ASSERT_TRUE(waitFor([&] { return requestsTo(kRank).size() == 1; }));
  page.reset();
  router->release("GET", kRank);
  router->release("GET", QStringLiteral("/api/categories"));
  QTest::qWait(100);
  EXPECT_TRUE(opened.empty());
}

// The selected category chip and the numbers of the first three ranks read
// clearly on both themes, as the page's other texts do: not pale on pale.
TEST_F(RankingPageTest, TheSelectedChipAndTheFirstRanksReadClearlyInBothThemes) {
  answer(kRank, entries("day", 1, 4));
  QCursor::setPos(-1000, -1000);
  // In the window's content area, which gives the page its background.
  QWidget area;
  area.setObjectName(QStringLiteral("contentArea"));
  auto* page = new RankingPage([](const Json&) {}, services());
  page->setParent(&area);
  area.resize(1100, 800);
  page->resize(area.size());
  area.show();
  ASSERT_TRUE(waitFor([&] {
    return page->builtRow(2) != nullptr && child(page, "rankingCategory0") != nullptr;
  }));
  auto* chip = child<RankingCategoryChip>(page, "rankingCategory0");
  ASSERT_TRUE(chip->isSelected());
  for (const ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
    SCOPED_TRACE(mode == ThemeMode::light ? "light" : "dark");
    theme.setMode(mode);
    area.setStyleSheet(AppTheme::styleSheet(theme.theme()));
    QCoreApplication::processEvents();
    const QImage shot = area.grab().toImage();

    const QImage chipShot = shot.copy(QRect(chip->mapTo(&area, QPoint()), chip->size()));
    const QColor fill = testing::commonestPixel(chipShot);
    const QColor ink = testing::mostDistinctPixel(chipShot, fill);
    EXPECT_GE(testing::contrastRatio(ink, fill), 4.5)
        << "the chip's text " << ink.name().toStdString() << " on " << fill.name().toStdString();

    for (int index = 0; index < 3; ++index) {
      RankingRow* row = page->builtRow(index);
      const QString number = QStringLiteral("0%1").arg(index + 1);
      testing::DrawnTextRecorder recorder(row->size());
      std::optional<testing::DrawnText> drawn;
      for (const testing::DrawnText& text : recorder.record(*row)) {
        if (text.text == number) drawn = text;
      }
      ASSERT_TRUE(drawn) << number.toStdString();
      // What lies under the number: the row just left of it, half way down.
      const QPoint at = drawn->box.toRect().topLeft() + QPoint(-3, int(drawn->box.height() / 2));
      const QColor under = shot.pixelColor(row->mapTo(&area, at));
      EXPECT_GE(testing::contrastRatio(drawn->colour, under), 4.5)
          << number.toStdString() << " in " << drawn->colour.name().toStdString() << " on "
          << under.name().toStdString();
    }
  }
}

}  // namespace
}  // namespace vorn
