// The home page's trend strip: what a card reads from an entry, the arrows
// (hidden and click-through while loading, at either end) and the steps.
#include <gtest/gtest.h>

#include <QTest>

#include "app/controllers/navigation_controller.h"
#include "app/qstring_printer.h"
#include "app/services/cache/network_image_cache.h"
#include "app/theme/theme_controller.h"
#include "app/features/home/lazy_row.h"
#include "app/features/home/ranking_section.h"
#include "platform/core/json.h"

namespace vorn {
namespace {

Json jsonOf(const char* text) { return Json::parse(text); }

QWidget* child(const QWidget* parent, const char* name) {
  return parent->findChild<QWidget*>(QString::fromLatin1(name));
}

void click(QWidget* widget) {
  ASSERT_NE(widget, nullptr);
  QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

TEST(RankingSectionPicks, CardValuesFromEntries) {
  struct Case {
    const char* entry;
    int position;
    qint64 rank;
    double heat;
    QString heatText;  // "" when no heat chip
    bool isNew;
    QString title;
  };
  const Case cases[] = {
      {R"({"name":"甲"})", 4, 5, 0, "", false, "甲"},
      {R"({"rank":"7"})", 0, 7, 0, "", false, ""},
      {R"({"rank":3.9})", 0, 3, 0, "", false, ""},
      {R"({"rank":"7.5"})", 1, 2, 0, "", false, ""},
      {R"({"heat_value":"hot","heat":1500})", 0, 1, 0, "", false, ""},
      {R"({"heat_value":null,"heat":"1500"})", 0, 1, 1500, "1.5k", false, ""},
      {R"({"heat":12345})", 0, 1, 12345, "1.2w", false, ""},
      {R"({"vod_hits_month":999})", 0, 1, 999, "999", false, ""},
      {R"({"is_new":1,"rank_change":2})", 0, 1, 0, "", false, ""},
      {R"({"is_new":"true"})", 0, 1, 0, "", false, ""},
      {R"({"is_new":true})", 0, 1, 0, "", true, ""},
      {R"({"name":"  ","vod_name":" 乙 "})", 0, 1, 0, "", false, " 乙 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    const RankingSection::Card card = RankingSection::cardFor(jsonOf(c.entry), c.position);
    EXPECT_EQ(card.rank, c.rank);
    EXPECT_DOUBLE_EQ(card.heat, c.heat);
    EXPECT_EQ(card.heat > 0 ? RankingSection::formatHeat(card.heat) : QString(), c.heatText);
    EXPECT_EQ(card.isNew, c.isNew);
    EXPECT_EQ(card.title, c.title);
  }
  EXPECT_EQ(RankingSection::cardFor(jsonOf(R"({"rank_change":-4})"), 0).rankChange, -4);
}

TEST(RankingSectionPicks, CategoryChips) {
  const RankingSection::Chip unnamed = RankingSection::chipFor(jsonOf(R"({"type_id":3,"type_name":" "})"));
  EXPECT_EQ(unnamed.id, 3);
  EXPECT_EQ(unnamed.label, "未命名");
  const RankingSection::Chip byId = RankingSection::chipFor(jsonOf(R"({"id":"9","name":"动漫"})"));
  EXPECT_EQ(byId.id, 9);
  EXPECT_EQ(byId.label, "动漫");
  EXPECT_EQ(RankingSection::chipFor(jsonOf(R"({"name":"无编号"})")).id, 0);
}

class RankingSectionTest : public ::testing::Test {
 protected:
  RankingSection::Params params(int items, bool loading = false) {
    RankingSection::Params p;
    p.title = QStringLiteral("本周热播趋势");
    for (int index = 0; index < items; ++index) {
      Json entry = Json::object();
      entry["id"] = index + 1;
      entry["name"] = "榜单" + std::to_string(index + 1);
      p.items.push_back(entry);
    }
    p.isLoading = loading;
    p.onItemTap = [this](const Json& item) { tapped.push_back(item); };
    p.onPeriodChanged = [this](const QString& period) { periods << period; };
    p.onCategoryChanged = [this](qint64 id) { categoryIds.push_back(id); };
    p.categories = Json::parse(R"([{"type_id":1,"type_name":"电影"},{"name":"无编号"}])");
    return p;
  }

  std::unique_ptr<RankingSection> show(RankingSection::Params p, int width = 1000) {
    auto section = std::make_unique<RankingSection>(std::move(p), theme, images, &navigation);
    section->resize(width, 420);
    section->show();
    QCoreApplication::processEvents();
    return section;
  }

  static void settle(RankingSection& section) {
    QTest::qWaitFor([&] { return !section.row()->isAnimating(); }, 2000);
    QCoreApplication::processEvents();
  }

  ThemeController theme;
  NetworkImageCache images;
  NavigationController navigation;
  std::vector<Json> tapped;
  QStringList periods;
  std::vector<qint64> categoryIds;
};

TEST_F(RankingSectionTest, ArrowsFollowTheEndsAndLetClicksThroughWhileLoading) {
  auto section = show(params(20));
  LazyRow* row = section->row();
  EXPECT_FALSE(section->canScrollPrev()) << "at the start";
  EXPECT_TRUE(section->canScrollNext());
  EXPECT_FALSE(row->previousArrow()->isEnabled());
  EXPECT_TRUE(row->previousArrow()->testAttribute(Qt::WA_TransparentForMouseEvents));

  // A click where the hidden left arrow sits reaches the card below it.
  const QPoint leftArrow = row->previousArrow()->geometry().center();
  QWidget* below = row->childAt(leftArrow);
  ASSERT_NE(below, nullptr);
  EXPECT_EQ(below->objectName(), "rankingCard");
  QTest::mouseClick(below, Qt::LeftButton, {}, below->mapFrom(row, leftArrow));
  ASSERT_EQ(tapped.size(), 1u);
  EXPECT_EQ(tapped[0]["id"], 1);

  row->setOffset(row->maxExtent());
  QCoreApplication::processEvents();
  EXPECT_TRUE(section->canScrollPrev());
  EXPECT_FALSE(section->canScrollNext()) << "at the end";

  // Loading hides both, also after the list had been scrolled.
  section->setParams(params(20, true));
  QCoreApplication::processEvents();
  EXPECT_FALSE(section->canScrollPrev());
  EXPECT_FALSE(section->canScrollNext());
  EXPECT_FALSE(row->previousArrow()->isEnabled());
  EXPECT_FALSE(row->nextArrow()->isEnabled());
  QTest::mouseClick(row->previousArrow(), Qt::LeftButton);
  EXPECT_FALSE(row->isAnimating());
  EXPECT_EQ(child(section.get(), "rankingPlaceholders")->isVisible(), true);
}

TEST_F(RankingSectionTest, StepsStopAtBothEnds) {
  auto section = show(params(12), 1000);
  section->setContentWidth([] { return 1024; });
  EXPECT_EQ(RankingSection::stepFor(1024), 860);  // floor(992 / 172) = 5 cards
  LazyRow* row = section->row();
  const double max = row->maxExtent();
  ASSERT_GT(max, 860);
  ASSERT_LT(max, 2 * 860);

  section->scrollNext();
  settle(*section);
  EXPECT_DOUBLE_EQ(row->offset(), 860);
  section->scrollNext();
  settle(*section);
  EXPECT_DOUBLE_EQ(row->offset(), max) << "stops at the end";
  section->scrollPrev();
  settle(*section);
  EXPECT_DOUBLE_EQ(row->offset(), max - 860);
  section->scrollPrev();
  settle(*section);
  EXPECT_DOUBLE_EQ(row->offset(), 0) << "stops at the start";
}

TEST_F(RankingSectionTest, TabsChipsAndViewAllReportWithoutChangingTheStrip) {
  auto section = show(params(3));
  click(child(section.get(), "rankingTab_day"));
  click(child(section.get(), "rankingTab_week"));
  EXPECT_EQ(periods, QStringList({"day", "week"})) << "the selected tab reports too";
  click(child(section.get(), "rankingChip1"));
  click(child(section.get(), "rankingChip2"));
  click(child(section.get(), "rankingChip0"));
  EXPECT_EQ(categoryIds, (std::vector<qint64>{1, 0, 0}));
  EXPECT_EQ(section->params().period, "week");

  EXPECT_EQ(navigation.index(), 0);
  click(child(section.get(), "rankingViewAll"));
  EXPECT_EQ(navigation.index(), 2);
}

TEST_F(RankingSectionTest, WithoutCategoriesAChosenOneKeepsAllToUndoIt) {
  RankingSection::Params none = params(3);
  none.categories = Json::array();
  auto section = show(none);
  EXPECT_FALSE(child(section.get(), "rankingChips")->isVisible()) << "nothing chosen: no row";

  // The categories' fetch failed while category 1 filters the strip.
  RankingSection::Params filtered = none;
  filtered.selectedCategoryId = 1;
  section->setParams(filtered);
  QCoreApplication::processEvents();
  ASSERT_TRUE(child(section.get(), "rankingChips")->isVisible());
  click(child(section.get(), "rankingChip0"));
  EXPECT_EQ(categoryIds, (std::vector<qint64>{0}));
  section->setParams(none);
  QCoreApplication::processEvents();
  EXPECT_FALSE(child(section.get(), "rankingChips")->isVisible());
}

TEST_F(RankingSectionTest, OnlyCardsNearTheViewExist) {
  auto section = show(params(200), 900);
  EXPECT_LE(section->row()->builtCount(), 9);
  section->row()->setOffset(100 * 172);
  EXPECT_LE(section->row()->builtCount(), 9);
  EXPECT_NE(section->row()->builtItem(100), nullptr);
  EXPECT_EQ(section->row()->builtItem(0), nullptr);
}

}  // namespace
}  // namespace vorn
